#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class Preferences;
class QWindow;

// The window's normal (not maximised) rect and whether it was maximised.
struct WindowFrame {
    QRect rect;
    bool maximized = false;

    bool operator==(const WindowFrame &) const = default;
};

// The stored form, "x y width height maximised"; nothing for a text that does not read as one.
std::optional<WindowFrame> readWindowFrame(const QString &text);
QString windowFrameText(const WindowFrame &frame);

// Where the window opens: the saved rect, moved and shrunk to fit the available area of the
// screen it mostly lies on; with none saved, or one on no screen now, the preferred size shrunk
// to fit the first screen's available area and centred there. Never smaller than `minimum`
// where the area allows it.
QRect placeWindow(const std::optional<WindowFrame> &saved, const QList<QRect> &available, QSize preferred,
                  QSize minimum);

// Remembers the window's size, position and maximised state across runs, in the preference
// store, and opens it inside a screen.
class WindowPlacement : public QObject {
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("app_window");

    using PrefsSource = std::function<QCoro::Task<Preferences *>()>;

    explicit WindowPlacement(PrefsSource prefs, QObject *parent = nullptr);

    // Reads the saved frame; call before the window exists. Never fails: without a readable
    // store the window opens at its first place and is not remembered.
    QCoro::Task<> load();
    // Places the not yet shown window and follows its changes from then on.
    void apply(QWindow *window, QSize preferred);
    // Writes the frame now (the window is closing); later changes are written a moment after
    // they stop.
    QCoro::Task<> save();

    const std::optional<WindowFrame> &saved() const { return m_saved; }

private:
    void changed();

    PrefsSource m_source;
    Preferences *m_prefs = nullptr;
    std::optional<WindowFrame> m_saved;
    QPointer<QWindow> m_window;
    // The last rect while not maximised or minimised: what a maximised window goes back to.
    QRect m_normal;
    QTimer m_debounce;
};
