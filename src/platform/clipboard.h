#pragma once

#include <QString>

// The system clipboard, as plain text. Without a GUI application (a headless run) there is
// none: setting does nothing and reading gives the empty text.
void setClipboardText(const QString &text);
QString clipboardText();
