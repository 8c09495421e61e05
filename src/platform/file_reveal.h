#pragma once

#include <QCoroTask>
#include <QString>

// Shows a file in the desktop's file manager, selected, so that the learner can attach it,
// move it or open it with another program.
class FileReveal {
public:
    virtual ~FileReveal() = default;
    // False when nothing showed the file or its folder.
    virtual QCoro::Task<bool> reveal(QString path) = 0;

    // The one of this run: the desktop's unless a test put its own in place.
    static FileReveal *current();
    // Null puts the desktop's back.
    static void setCurrent(FileReveal *reveal);
};
