#include "window_placement.h"

#include "store/preferences.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

using namespace Qt::StringLiterals;

std::optional<WindowFrame> readWindowFrame(const QString &text) {
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 5) {
        return std::nullopt;
    }
    int values[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        // Beyond any screen: a damaged value, not a place.
        if (!ok || values[i] < -100000 || values[i] > 100000) {
            return std::nullopt;
        }
    }
    if (values[2] <= 0 || values[3] <= 0 || (values[4] != 0 && values[4] != 1)) {
        return std::nullopt;
    }
    return WindowFrame{QRect(values[0], values[1], values[2], values[3]), values[4] == 1};
}

QString windowFrameText(const WindowFrame &frame) {
    const QRect &r = frame.rect;
    return u"%1 %2 %3 %4 %5"_s.arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(frame.maximized ? 1 : 0);
}

namespace {
qint64 overlap(const QRect &a, const QRect &b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

// `size` shrunk to `area`, and no smaller than `minimum` unless the area is.
QSize fitted(QSize size, QSize minimum, const QRect &area) {
    size = size.expandedTo(minimum);
    return size.boundedTo(area.size());
}
} // namespace

QRect placeWindow(const std::optional<WindowFrame> &saved, const QList<QRect> &available, QSize preferred,
                  QSize minimum) {
    if (available.isEmpty()) {
        return QRect(QPoint(0, 0), saved ? saved->rect.size() : preferred);
    }
    if (saved) {
        const QRect &rect = saved->rect;
        const auto best =
            std::max_element(available.begin(), available.end(), [&](const QRect &a, const QRect &b) {
                return overlap(rect, a) < overlap(rect, b);
            });
        // A rect that shows less than a strip of itself on any screen counts as lost: the screen
        // it was on is gone.
        if (overlap(rect, *best) >= qint64(std::min(rect.width(), 64)) * std::min(rect.height(), 64)) {
            const QRect &area = *best;
            const QSize size = fitted(rect.size(), minimum, area);
            const int x = std::clamp(rect.x(), area.left(), area.left() + area.width() - size.width());
            const int y = std::clamp(rect.y(), area.top(), area.top() + area.height() - size.height());
            return QRect(QPoint(x, y), size);
        }
    }
    const QRect &area = available.first();
    const QSize size = fitted(preferred, minimum, area);
    return QRect(area.topLeft() +
                     QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                 size);
}

namespace {
// Room for the title bar and borders, which the window's own rect leaves out and which are not
// known before it first shows.
constexpr QMargins kDecoration(8, 32, 8, 8);
} // namespace

WindowPlacement::WindowPlacement(PrefsSource prefs, QObject *parent)
    : QObject(parent), m_source(std::move(prefs)) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(500);
    connect(&m_debounce, &QTimer::timeout, this, [this] { save(); });
}

QCoro::Task<> WindowPlacement::load() {
    try {
        m_prefs = co_await m_source();
        const std::optional<QString> text = co_await m_prefs->getString(kKey);
        m_saved = text ? readWindowFrame(*text) : std::nullopt;
    } catch (const std::exception &) {
        // The window opens at its first place.
    }
}

void WindowPlacement::apply(QWindow *window, QSize preferred) {
    m_window = window;
    QList<QRect> available;
    // The primary screen first: a window without a saved place opens there.
    if (QScreen *primary = QGuiApplication::primaryScreen()) {
        available.append(primary->availableGeometry().marginsRemoved(kDecoration));
    }
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            available.append(screen->availableGeometry().marginsRemoved(kDecoration));
        }
    }
    const QRect rect = placeWindow(m_saved, available, preferred, window->minimumSize());
    window->setGeometry(rect);
    m_normal = rect;
    if (m_saved && m_saved->maximized) {
        window->setWindowStates(Qt::WindowMaximized);
    }
    connect(window, &QWindow::xChanged, this, &WindowPlacement::changed);
    connect(window, &QWindow::yChanged, this, &WindowPlacement::changed);
    connect(window, &QWindow::widthChanged, this, &WindowPlacement::changed);
    connect(window, &QWindow::heightChanged, this, &WindowPlacement::changed);
    connect(window, &QWindow::windowStateChanged, this, &WindowPlacement::changed);
}

void WindowPlacement::changed() {
    if (!m_window) {
        return;
    }
    if (m_window->windowStates() == Qt::WindowNoState) {
        m_normal = m_window->geometry();
    }
    m_debounce.start();
}

QCoro::Task<> WindowPlacement::save() {
    m_debounce.stop();
    if (!m_window || !m_prefs || !m_normal.isValid()) {
        co_return;
    }
    // A minimised window is remembered as it was before: it opens where it can be seen.
    const WindowFrame frame{m_normal, m_window->windowStates().testFlag(Qt::WindowMaximized)};
    if (m_saved == frame) {
        co_return;
    }
    m_saved = frame;
    try {
        co_await m_prefs->setString(kKey, windowFrameText(frame));
    } catch (const std::exception &) {
        // The place is not remembered this time.
    }
}
