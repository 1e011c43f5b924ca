;;; emacs_client.el --- Emacs's eglot against quillmere-check --lsp  -*- lexical-binding: t -*-
;; Run in batch mode by emacs_client.sh: opens a broken story, checks its
;; diagnostics, lets a missing picture appear (the server hears of it through
;; eglot's file watching), renames dialog 1 to 2 and saves the file.

(require 'eglot)
(require 'flymake)

(defvar quillmere-failed nil)

(defun quillmere-check-that (condition what)
  (unless condition
    (princ (format "FAIL: %s\n" what))
    (setq quillmere-failed t)))

(defun quillmere-wait-for (predicate seconds)
  "Let the server talk until PREDICATE holds or SECONDS pass.
Batch mode handles file notifications only while it reads an event, and
reads events from standard input, which emacs_client.sh keeps open."
  (let ((deadline (+ (float-time) seconds)))
    (while (and (not (funcall predicate)) (< (float-time) deadline))
      (accept-process-output nil 0.02)
      (read-event nil nil 0.03)
      (flymake-start))
    (funcall predicate)))

(defun quillmere-codes ()
  (sort (mapcar (lambda (d) (format "%s" (flymake-diagnostic-text d))) (flymake-diagnostics))
        #'string<))

(defun quillmere-diagnostic-with (text)
  (seq-find (lambda (d) (string-match-p (regexp-quote text) (flymake-diagnostic-text d)))
            (flymake-diagnostics)))

(let* ((server (getenv "QUILLMERE_CHECK"))
       (story (getenv "STORY_FILE"))
       (folder (file-name-directory story)))
  (add-hook 'project-find-functions (lambda (_dir) (cons 'transient folder)))
  ;; The set-up of the README, with the server under test; then M-x eglot.
  (add-to-list 'eglot-server-programs `(conf-mode ,server "--lsp"))
  (find-file story)
  (apply #'eglot (eglot--guess-contact))
  (quillmere-check-that (eglot-current-server) "eglot connects")
  (quillmere-check-that
   (quillmere-wait-for (lambda () (quillmere-diagnostic-with "pictures/Жук.png")) 20)
   "the missing picture is reported")
  (let ((media (quillmere-diagnostic-with "pictures/Жук.png")))
    (when media
      (save-excursion
        (goto-char (flymake-diagnostic-beg media))
        (quillmere-check-that (and (= (line-number-at-pos) 7) (= (current-column) 8))
                              (format "the picture's value starts at 7:8, not %d:%d"
                                      (line-number-at-pos) (current-column)))
        (goto-char (flymake-diagnostic-end media))
        (quillmere-check-that (= (current-column) 15)
                              (format "the picture's value ends at column 15, not %d"
                                      (current-column))))
      (quillmere-check-that (eq (flymake-diagnostic-type media) 'eglot-error)
                            (format "missing media is an error: %s"
                                    (flymake-diagnostic-type media)))))
  (quillmere-check-that (quillmere-diagnostic-with "mesage is not a dialog key")
                        "the unknown key is reported")
  ;; The picture appears; the server re-checks once eglot's watch tells it.
  (with-temp-file (expand-file-name "pictures/Жук.png" folder) (insert "x"))
  (quillmere-check-that
   (quillmere-wait-for
    (lambda () (not (quillmere-diagnostic-with "pictures/Жук.png does not exist"))) 20)
   "the picture that appeared is no longer missing")
  (goto-char (point-min))
  (forward-line 7)
  (forward-char 7)
  (eglot-rename "2")
  (save-buffer)
  (princ (if quillmere-failed "failed\n" "ok\n"))
  (kill-emacs (if quillmere-failed 1 0)))
