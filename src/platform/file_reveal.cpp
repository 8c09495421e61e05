#include "file_reveal.h"

#ifdef Q_OS_WIN
#include "explorer_file_reveal.h"
#else
#include "freedesktop_file_reveal.h"
#endif

namespace {
FileReveal *s_current = nullptr;
}

FileReveal *FileReveal::current() {
#ifdef Q_OS_WIN
    static ExplorerFileReveal desktop;
#else
    static FreedesktopFileReveal desktop;
#endif
    return s_current ? s_current : &desktop;
}

void FileReveal::setCurrent(FileReveal *reveal) {
    s_current = reveal;
}
