/*
 * Both functions ask one helper for the clipboard and treat null as no clipboard.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
QClipboard *clipboard() {
    // The cast gives null for a plain QCoreApplication and for no application at all.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                         : nullptr;
}
} // namespace

void setClipboardText(const QString &text) {
    if (QClipboard *board = clipboard()) {
        board->setText(text);
    }
}

QString clipboardText() {
    QClipboard *board = clipboard();
    return board ? board->text() : QString();
}
