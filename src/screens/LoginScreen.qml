import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// The sign-in screen: one HUD panel on the backdrop with the two sign-in fields, the store
// field for learners of another store, the error line and the links to the store's pages.
// Positioners rather than layouts, and the store field and scroll bar made only when needed,
// keep the first frame quick.
Page {
    id: screen

    property bool obscure: true

    // The backdrop covers the page.
    background: null

    header: AppBar {
        title: I18n.t("Vu Viduraze")
        LangButton {}
    }

    LoginForm {
        id: form
        learning: AppState.learning
    }

    HudBackground {
        anchors.fill: parent

        Flickable {
            id: scroller

            readonly property bool overflows: contentHeight > height

            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height, panel.implicitHeight + 40)
            boundsBehavior: Flickable.StopAtBounds
            onOverflowsChanged: {
                if (overflows && !ScrollBar.vertical) {
                    ScrollBar.vertical = Qt.createComponent(Qt.resolvedUrl("../views/controls/HudScrollBar.qml"))
                                           .createObject(scroller)
                }
            }

            HudPanel {
                id: panel
                width: Math.min(420, scroller.width - 40)
                x: (scroller.width - width) / 2
                y: Math.max(20, (scroller.contentHeight - implicitHeight) / 2)

                Column {
                    id: content
                    width: parent.width

                    GlowIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        source: Qt.resolvedUrl("../views/icons/school.svg")
                        size: 52
                        color: Hud.theme.lime
                        blurRadius: 20
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: content.width
                        topPadding: 10
                        text: I18n.t("Study your courses")
                        font: Hud.theme.titleLarge
                        color: Hud.theme.text
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: content.width
                        topPadding: 6
                        text: I18n.t("Sign in with the email or phone and password you used to buy your course.")
                        font: Hud.theme.body
                        color: Hud.theme.muted
                        wrapMode: Text.Wrap
                    }
                    Item {
                        width: 1
                        height: 18
                    }
                    HudTextField {
                        id: loginField
                        objectName: "loginField"
                        width: content.width
                        label: I18n.t("Email or phone")
                        leadingIcon: Qt.resolvedUrl("../views/icons/person.svg")
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                        focus: true
                        onTextChanged: form.login = text
                        onAccepted: passwordField.forceActiveFocus()
                    }
                    Item {
                        width: 1
                        height: 12
                    }
                    // A named group: the accessibility bus withholds a hidden password field's own
                    // name, and screen readers announce the group's name on entering it.
                    Item {
                        width: content.width
                        height: passwordField.height
                        Accessible.role: Accessible.Grouping
                        Accessible.name: passwordField.label

                        HudTextField {
                            id: passwordField
                            objectName: "passwordField"
                            width: content.width
                            label: I18n.t("Password")
                            leadingIcon: Qt.resolvedUrl("../views/icons/lock.svg")
                            echoMode: screen.obscure ? TextInput.Password : TextInput.Normal
                            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                                              | (screen.obscure ? Qt.ImhHiddenText : 0)
                            onTextChanged: form.password = text
                            onAccepted: form.go()
                            trailing: IconButton {
                                objectName: "obscureButton"
                                tip: screen.obscure ? I18n.t("Show password") : I18n.t("Hide password")
                                icon.source: screen.obscure ? Qt.resolvedUrl("../views/icons/visibility.svg")
                                                            : Qt.resolvedUrl("../views/icons/visibility_off.svg")
                                icon.color: Hud.theme.muted
                                onClicked: screen.obscure = !screen.obscure
                            }
                        }
                    }
                    Item {
                        width: 1
                        height: 12
                        visible: form.otherStore
                    }
                    // Made the first time it is shown, then kept (hidden) with its text.
                    Loader {
                        property bool made: false

                        width: content.width
                        visible: form.otherStore
                        active: form.otherStore || made
                        onLoaded: made = true
                        // Not bound: Qt 6.4 refuses a bound component that a Loader makes, so qmllint takes these ids as unqualified.
                        // qmllint disable unqualified
                        sourceComponent: HudTextField {
                            objectName: "storeField"
                            label: I18n.t("Store name")
                            helperText: I18n.t("As in the store link: /store/<name>")
                            leadingIcon: Qt.resolvedUrl("../views/icons/storefront.svg")
                            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhPreferLowercase
                            Component.onCompleted: text = form.store
                            onTextChanged: form.store = text
                        }
                        // qmllint enable unqualified
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "errorLine"
                        width: content.width
                        topPadding: 12
                        visible: form.hasError
                        text: form.error
                        color: Hud.theme.red
                        font.pixelSize: Hud.theme.body.pixelSize
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.AlertMessage
                    }
                    Item {
                        width: 1
                        height: 18
                    }
                    FilledButton {
                        objectName: "signInButton"
                        width: content.width
                        text: I18n.t("Sign in")
                        icon.source: Qt.resolvedUrl("../views/icons/login.svg")
                        busy: form.busy
                        enabled: !form.busy
                        onClicked: form.go()
                    }
                    Item {
                        width: 1
                        height: 4
                    }
                    TextButton {
                        objectName: "forgotButton"
                        anchors.right: parent.right
                        text: I18n.t("Forgot password?")
                        onClicked: Links.open(screen, form.forgotPasswordUrl)
                    }
                    TextButton {
                        objectName: "storeSwitch"
                        width: content.width
                        text: form.otherStore ? I18n.t("Use the main course store")
                                              : I18n.t("My course is from another store")
                        onClicked: form.otherStore = !form.otherStore
                    }
                    HudDivider {
                        width: content.width
                        implicitHeight: 22
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: content.width
                        text: I18n.t("New here?")
                        font: Hud.theme.labelMedium
                        color: Hud.theme.muted
                        wrapMode: Text.Wrap
                    }
                    Item {
                        width: 1
                        height: 6
                    }
                    OutlinedButton {
                        objectName: "coursesButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: I18n.t("See the courses")
                        icon.source: Qt.resolvedUrl("../views/icons/menu_book.svg")
                        onClicked: Links.open(screen, form.coursesUrl)
                    }
                }
            }
        }
    }
}
