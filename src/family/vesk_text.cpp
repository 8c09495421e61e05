/*
 * Hands QML lookups to the free `rt`, qualified to avoid recursion.
 */
#include "vesk_text.h"

#include "vesk_link_text.h"

QString VeskText::rt(const QString &text) const {
    return ::rt(text);
}
