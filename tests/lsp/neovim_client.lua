-- Neovim's own client against quillmere-check --lsp, run headless by
-- neovim_client.sh: opens a broken story, checks its diagnostics, asks for
-- definition, hover, references and code lenses, renames dialog 1 to 2 and
-- writes the file.
-- Prints "ok" when every check passed; each failure prints a line and exits 1.

local server = os.getenv('QUILLMERE_CHECK')
local story = os.getenv('STORY_FILE')
local failed = false

local function check(condition, what)
  if not condition then
    io.stdout:write('FAIL: ' .. what .. '\n')
    failed = true
  end
end

local function finish()
  io.stdout:write(failed and 'failed\n' or 'ok\n')
  vim.cmd(failed and 'cquit 1' or 'qall!')
end

-- The set-up of the README, with the server under test.
local client_id = nil
vim.api.nvim_create_autocmd({ 'BufRead', 'BufNewFile' }, {
  pattern = 'game.ini',
  callback = function(args)
    local client = vim.lsp.start_client({
      name = 'quillmere',
      cmd = { server, '--lsp' },
      root_dir = vim.fn.fnamemodify(args.file, ':p:h'),
    })
    vim.lsp.buf_attach_client(args.buf, client)
    client_id = client
  end,
})

vim.cmd('edit ' .. vim.fn.fnameescape(story))
local buffer = vim.api.nvim_get_current_buf()
check(client_id ~= nil, 'the client starts')

local got = vim.wait(20000, function() return #vim.diagnostic.get(buffer) >= 2 end, 50)
check(got, 'diagnostics arrive')
local diagnostics = vim.diagnostic.get(buffer)
table.sort(diagnostics, function(a, b) return a.lnum < b.lnum end)
local byCode = {}
for _, d in ipairs(diagnostics) do
  byCode[d.code] = d
  check(d.source == 'quillmere-check', 'source of ' .. tostring(d.code))
end
-- "image = Жук.png": the value, in Neovim's byte columns.
local media = byCode['missing-media']
check(media ~= nil and media.lnum == 6 and media.col == 8 and media.end_col == 18
      and media.severity == vim.diagnostic.severity.ERROR,
      'missing-media on the value: ' .. vim.inspect(media))
local key = byCode['unknown-key']
check(key ~= nil and key.lnum == 13 and key.col == 0 and key.end_col == 6
      and key.severity == vim.diagnostic.severity.WARN,
      'unknown-key on the key: ' .. vim.inspect(key))

local function request(method, line, character, extra)
  local params = {
    textDocument = { uri = vim.uri_from_bufnr(buffer) },
    position = { line = line, character = character },
  }
  for k, v in pairs(extra or {}) do params[k] = v end
  local answers = vim.lsp.buf_request_sync(buffer, method, params, 20000)
  local answer = answers and answers[client_id]
  check(answer ~= nil and answer.err == nil, method .. ' answers: ' .. vim.inspect(answer))
  return answer and answer.result
end

-- firstDirection = 1, after a Cyrillic message: to [dialog1] on line 7.
local definition = request('textDocument/definition', 3, 17)
local target = definition and (definition[1] or definition)
check(target ~= nil and target.range.start.line == 7, 'definition: ' .. vim.inspect(definition))

local hover = request('textDocument/hover', 3, 17)
check(hover ~= nil and hover.contents.value:find('Маяк', 1, true) ~= nil,
      'hover shows the message: ' .. vim.inspect(hover))

local references = request('textDocument/references', 11, 3,
                           { context = { includeDeclaration = false } })
local lines = {}
for _, location in ipairs(references or {}) do table.insert(lines, location.range.start.line) end
table.sort(lines)
check(vim.deep_equal(lines, { 5, 10 }), 'references of [dialog2]: ' .. vim.inspect(lines))

local lenses = vim.lsp.buf_request_sync(buffer, 'textDocument/codeLens',
  { textDocument = { uri = vim.uri_from_bufnr(buffer) } }, 20000)
local titles = {}
for _, lens in ipairs((lenses and lenses[client_id] and lenses[client_id].result) or {}) do
  table.insert(titles, lens.range.start.line .. ' ' .. lens.command.title)
end
check(vim.deep_equal(titles, { '0 Play from here', '7 Play from here', '11 Play from here' }),
      'code lenses: ' .. vim.inspect(titles))

local edit = request('textDocument/rename', 7, 7, { newName = '2' })
check(edit ~= nil, 'rename gives an edit')
if edit ~= nil then
  vim.lsp.util.apply_workspace_edit(edit, vim.lsp.get_client_by_id(client_id).offset_encoding)
  vim.cmd('write')
end
finish()
