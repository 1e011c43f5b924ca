// Once a store has put the new file in place, nothing may fail: a save on
// disk must not be reported as failed. This program takes renameat(2), the
// step that puts the file in place, and from the moment it succeeds makes
// every allocation on the storing thread fail, as the memory running out
// would.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "story/ini_document.h"
#include "story/text_encoding.h"
#include "support/temp_folder.h"

namespace {

thread_local bool failAllocationsAfterRename = false;
thread_local bool allocationsFail = false;

}  // namespace

extern "C" int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) {
    using Rename = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat"));
    const int result = real(oldFolder, oldName, newFolder, newName);
    if (result == 0 && failAllocationsAfterRename) {
        allocationsFail = true;
    }
    return result;
}

void* operator new(std::size_t size) {
    if (allocationsFail) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

class NoAllocationAfterTheRename {
  public:
    NoAllocationAfterTheRename() { failAllocationsAfterRename = true; }
    ~NoAllocationAfterTheRename() {
        failAllocationsAfterRename = false;
        allocationsFail = false;
    }
    bool Renamed() const { return allocationsFail; }
};

TEST(IniStoreCommitTest, NothingAfterTheStoreCanFail) {
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16LittleEndian}) {
        TempFolder folder;
        folder.Write("save.ini", EncodeText("[save]\r\ncurrentDialog=1\r\n", encoding));
        const std::string path = (folder.Path() / "save.ini").string();
        IniDocument document = IniDocument::Open(path);
        IniDocument::StoreOnce store(document);
        document.WriteText("save", "lastImage", "hall.png");
        document.WriteText("save", "lastMusic", "theme.ogg");
        {
            NoAllocationAfterTheRename guard;
            EXPECT_NO_THROW(store.Commit());
            EXPECT_TRUE(guard.Renamed());
        }
        EXPECT_EQ(DecodeText(folder.Read("save.ini")).utf8,
                  "[save]\r\ncurrentDialog=1\r\nlastImage=hall.png\r\nlastMusic=theme.ogg\r\n");
        EXPECT_EQ(document.ReadText("save", "lastMusic", ""), "theme.ogg");
        {
            NoAllocationAfterTheRename guard;
            EXPECT_NO_THROW(document.WriteInteger("save", "currentDialog", 2));
            EXPECT_TRUE(guard.Renamed());
        }
        EXPECT_EQ(document.ReadInteger("save", "currentDialog", 0), 2);
    }
}

}  // namespace
