pragma Singleton
import QtQml
import Vu.Core

// `t` reads Lang.code, so every binding that calls it follows the language.
QtObject {
    function t(text: string): string {
        return Lang.code.length > 0 ? Lang.translate(text) : text
    }
}
