import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// The sign-in screen: one HUD panel on the backdrop with the two sign-in fields, the store
// field for learners of another store, the error line and the links to the store's pages.
Page {
    id: screen

    property bool obscure: true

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
            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height, panel.implicitHeight + 40)
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            HudPanel {
                id: panel
                width: Math.min(420, scroller.width - 40)
                x: (scroller.width - width) / 2
                y: Math.max(20, (scroller.contentHeight - implicitHeight) / 2)

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 0

                    GlowIcon {
                        source: Qt.resolvedUrl("../views/icons/school.svg")
                        size: 52
                        color: Hud.theme.lime
                        blurRadius: 20
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Label {
                        text: I18n.t("Study your courses")
                        font: Hud.theme.titleLarge
                        color: Hud.theme.text
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        Layout.topMargin: 10
                        Accessible.role: Accessible.Heading
                    }
                    Label {
                        text: I18n.t("Sign in with the email or phone and password you used to buy your course.")
                        font: Hud.theme.body
                        color: Hud.theme.muted
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                    }
                    HudTextField {
                        id: loginField
                        objectName: "loginField"
                        label: I18n.t("Email or phone")
                        leadingIcon: Qt.resolvedUrl("../views/icons/person.svg")
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                        focus: true
                        Layout.fillWidth: true
                        Layout.topMargin: 18
                        onTextChanged: form.login = text
                        onAccepted: passwordField.forceActiveFocus()
                    }
                    HudTextField {
                        id: passwordField
                        objectName: "passwordField"
                        label: I18n.t("Password")
                        leadingIcon: Qt.resolvedUrl("../views/icons/lock.svg")
                        echoMode: screen.obscure ? TextInput.Password : TextInput.Normal
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                                          | (screen.obscure ? Qt.ImhHiddenText : 0)
                        Layout.fillWidth: true
                        Layout.topMargin: 12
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
                    HudTextField {
                        id: storeField
                        objectName: "storeField"
                        visible: form.otherStore
                        label: I18n.t("Store name")
                        helperText: I18n.t("As in the store link: /store/<name>")
                        leadingIcon: Qt.resolvedUrl("../views/icons/storefront.svg")
                        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhPreferLowercase
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        Component.onCompleted: text = form.store
                        onTextChanged: form.store = text
                    }
                    Label {
                        objectName: "errorLine"
                        visible: form.hasError
                        text: form.error
                        color: Hud.theme.red
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        Accessible.role: Accessible.AlertMessage
                    }
                    FilledButton {
                        objectName: "signInButton"
                        text: I18n.t("Sign in")
                        icon.source: Qt.resolvedUrl("../views/icons/login.svg")
                        busy: form.busy
                        enabled: !form.busy
                        Layout.fillWidth: true
                        Layout.topMargin: 18
                        onClicked: form.go()
                    }
                    TextButton {
                        objectName: "forgotButton"
                        text: I18n.t("Forgot password?")
                        Layout.alignment: Qt.AlignRight
                        Layout.topMargin: 4
                        onClicked: Links.open(screen, form.forgotPasswordUrl)
                    }
                    TextButton {
                        objectName: "storeSwitch"
                        text: form.otherStore ? I18n.t("Use the main course store")
                                              : I18n.t("My course is from another store")
                        Layout.fillWidth: true
                        onClicked: form.otherStore = !form.otherStore
                    }
                    HudDivider {
                        implicitHeight: 22
                        Layout.fillWidth: true
                    }
                    Label {
                        text: I18n.t("New here?")
                        font: Hud.theme.labelMedium
                        color: Hud.theme.muted
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    OutlinedButton {
                        objectName: "coursesButton"
                        text: I18n.t("See the courses")
                        icon.source: Qt.resolvedUrl("../views/icons/menu_book.svg")
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 6
                        onClicked: Links.open(screen, form.coursesUrl)
                    }
                }
            }
        }
    }
}
