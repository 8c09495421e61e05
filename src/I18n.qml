pragma Singleton
import QtQml
import Vu.Core

// `t` and `rt` read Lang.code, so every binding that calls them follows the language.
QtObject {
    function t(text: string): string {
        return Lang.code.length > 0 ? Lang.translate(text) : text
    }
    // A count's text in the language's plural form for `n`, with "{n}" replaced.
    function tn(one: string, other: string, n: int): string {
        return Lang.code.length > 0 ? Lang.translateCount(one, other, n) : other.replace("{n}", n)
    }
    // The family pages' texts, shared by the family's apps.
    function rt(text: string): string {
        return Lang.code.length > 0 ? VeskText.rt(text) : text
    }
}
