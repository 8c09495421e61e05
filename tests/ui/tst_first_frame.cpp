// The first frame the window puts on screen is the app's own: the backdrop under the face the
// store calls for (the sign-in screen, the signed-in frame, or the progress indicator when the
// saved sign-in is slow to come back), never an empty window that the face fills later.

#include "scripted_credential_store.h"
#include "scripted_server.h"
#include "ui_fixture.h"
#include "views/hud/hud_backdrop.h"

#include <QStandardPaths>

namespace {
// What the window held when it swapped its first frame.
struct FirstFrame {
    int frames = 0;
    QStringList faces;     // the faces of `kFaces` visible in it
    bool backdrop = false; // a backdrop covering the window
};

const QStringList kFaces{u"loginField"_s, u"signedInFrame"_s, u"restoring"_s};

bool coversWindow(QQuickItem *item, QQuickWindow *window) {
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // The app bar sits over the backdrop's top edge; the rest of the window is the backdrop.
    return box.width() >= window->width() && box.bottom() >= window->height() &&
           box.top() <= window->height() / 4;
}

// Whether a visible backdrop covering the window is under `root` (searched in the item tree:
// a loaded face is not a QObject child of the window's content).
bool hasBackdrop(QQuickItem *root, QQuickWindow *window) {
    const QList<QQuickItem *> children = root->childItems();
    return std::any_of(children.begin(), children.end(), [window](QQuickItem *item) {
        return item->isVisible() && ((qobject_cast<HudBackdrop *>(item) && coversWindow(item, window)) ||
                                     hasBackdrop(item, window));
    });
}

// Records, on each swap, what the scene that was just drawn holds. With one render thread (the
// interface thread), nothing changes between drawing a frame and this record of it.
std::shared_ptr<FirstFrame> watchFirstFrame(QQuickWindow *window) {
    auto first = std::make_shared<FirstFrame>();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [first, window] {
            if (first->frames++ > 0) {
                return;
            }
            for (const QString &face : kFaces) {
                if (!shownItems(window->contentItem(), face).isEmpty()) {
                    first->faces << face;
                }
            }
            first->backdrop = hasBackdrop(window->contentItem(), window);
        },
        Qt::DirectConnection);
    return first;
}
} // namespace

class TestFirstFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // A frame is drawn and swapped on the interface thread, so the record made at its swap
        // is of the scene it showed.
        qputenv("QSG_RENDER_LOOP", "basic");
    }

    void firstFrameIsTheFace_data() {
        QTest::addColumn<bool>("savedSignIn");
        QTest::addColumn<int>("keyringMs"); // how long the credential store takes to answer
        QTest::addColumn<QString>("firstFace");
        QTest::addColumn<QString>("thenFace");
        QTest::newRow("first start") << false << 0 << u"loginField"_s << u"loginField"_s;
        QTest::newRow("saved sign-in") << true << 0 << u"signedInFrame"_s << u"signedInFrame"_s;
        QTest::newRow("saved sign-in, slow credential store")
            << true << 1500 << u"restoring"_s << u"signedInFrame"_s;
    }

    void firstFrameIsTheFace() {
        QFETCH(bool, savedSignIn);
        QFETCH(int, keyringMs);
        QFETCH(QString, firstFace);
        QFETCH(QString, thenFace);

        ScriptedCredentialStore keyring;
        keyring.readAfter = std::chrono::milliseconds(keyringMs);
        if (savedSignIn) {
            keyring.secrets.insert(u"lr.token"_s, u"t-1"_s);
        }
        const QString base = u"http://127.0.0.1:"_s + QString::number(closedPort());
        UiApp app(
            base, std::nullopt,
            [savedSignIn](Preferences &prefs) {
                if (savedSignIn) {
                    prefs.writeString(u"lr.customer"_s, uR"({"id":1,"name":"Asha Verma"})"_s);
                    prefs.writeString(u"lr.store"_s, uR"({"slug":"tavrino","name":"Tavrino"})"_s);
                    prefs.writeString(u"lr.c.courses"_s, u"{}"_s);
                }
            },
            &keyring);
        QVERIFY(app.window);
        const auto first = watchFirstFrame(app.window);

        QVERIFY(QTest::qWaitFor([&] { return first->frames > 0; }, 10000));
        QCOMPARE(first->faces, QStringList{firstFace});
        QVERIFY(first->backdrop);

        // The face the store calls for follows (at once, or once the slow answer is in).
        QVERIFY(QTest::qWaitFor([&] { return !shownItems(app.window->contentItem(), thenFace).isEmpty(); },
                                10000));
        app.drain();
    }
};

QTEST_MAIN(TestFirstFrame)
#include "tst_first_frame.moc"
