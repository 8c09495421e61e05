#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "file_reveal.h"

// Windows: Explorer opens the file's folder with the file selected.
class ExplorerFileReveal : public FileReveal {
public:
    QCoro::Task<bool> reveal(QString path) override;
};

#endif
