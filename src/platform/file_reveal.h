#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

class UrlLauncher;

// Shows a file in the desktop's file manager, selected, so that the learner can attach it,
// move it or open it with another program.
class FileReveal {
public:
    virtual ~FileReveal() = default;
    // False when nothing showed the file or its folder.
    virtual QCoro::Task<bool> reveal(QString path) = 0;
};

// This system's file reveal, made once by the app root; `launcher` opens the folder where
// the file manager cannot be asked to select the file.
std::unique_ptr<FileReveal> makeDesktopFileReveal(UrlLauncher *launcher);
