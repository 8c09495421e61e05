// Renders the sign-in screen (empty, with an error, busy) and the signed-in frame, dark and
// light, at 1280x800 and 420x800, to PNG files for review. Run under xvfb-run.
// Usage: vu_screenshots [output folder]   (default: ./screenshots)

#include "scripted_server.h"
#include "ui_fixture.h"
#include "i18n/lang.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickStyle>

namespace {
struct Size {
    int w;
    int h;
};
const Size kSizes[] = {{1280, 800}, {420, 800}};

bool settle(UiApp &app) {
    // Let the theme fade and any enter transitions end.
    QTest::qWait(400);
    return app.frame();
}

void save(UiApp &app, const QDir &out, const QString &name) {
    settle(app);
    const QImage image = app.window->grabWindow();
    const QString path = out.filePath(name + u".png"_s);
    image.save(path);
    qInfo("%s", qPrintable(path));
}

void setDark(UiApp &app, bool dark) {
    app.state->setThemeMode(dark ? AppState::Dark : AppState::Light);
    settle(app);
}

// A scene per state; each theme and size of it.
template <typename Prepare>
void shoot(const QDir &out, const QString &base, bool signedIn, const QString &state, Prepare prepare) {
    for (const Size &size : kSizes) {
        for (bool dark : {true, false}) {
            UiApp app(base, signedIn ? std::optional(u"token"_s) : std::nullopt);
            if (!app.shown()) {
                qFatal("the window did not show");
            }
            app.resize(size.w, size.h);
            if (!QTest::qWaitFor([&] { return app.learning->ready(); }, 5000)) {
                qFatal("the store did not restore");
            }
            setDark(app, dark);
            prepare(app);
            save(app, out,
                 u"%1-%2-%3x%4"_s.arg(state, dark ? u"dark"_s : u"light"_s).arg(size.w).arg(size.h));
        }
    }
}
} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"screenshots"_s;
    QDir out(folder);
    out.mkpath(u"."_s);

    // A service that takes the request and never answers keeps the sign-in busy.
    SilentServer silent;
    const QString base = silent.base();

    shoot(out, base, false, u"signin-empty"_s, [](UiApp &) {});
    shoot(out, base, false, u"signin-error"_s, [](UiApp &a) { a.click(u"signInButton"_s); });
    shoot(out, base, false, u"signin-busy"_s, [](UiApp &a) {
        a.type(u"loginField"_s, u"asha@tavrino.in"_s);
        a.type(u"passwordField"_s, u"tavrino123"_s);
        a.click(u"signInButton"_s);
    });
    shoot(out, base, true, u"signed-in"_s, [](UiApp &) {});
    shoot(out, base, false, u"signin-store-hi"_s, [](UiApp &a) {
        a.click(u"storeSwitch"_s);
        Lang().setLang(u"hi"_s);
    });
    Lang().setLang(u"en"_s);
    return 0;
}
