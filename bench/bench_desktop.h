#pragma once

// What the app root hands a benchmark's window besides the store: a launcher and a file reveal
// that open nothing, the snack channel and the lesson text size of the run.

#include "app_state.h"
#include "platform/file_reveal.h"
#include "platform/url_launcher.h"
#include "qml_parts.h"
#include "screens/lesson_text.h"
#include "utils/snack_channel.h"

#include <QQmlEngine>

struct BenchDesktop {
    class NoLauncher : public UrlLauncher {
    public:
        QCoro::Task<bool> open(QUrl) override { co_return false; }
    };
    class NoReveal : public FileReveal {
    public:
        QCoro::Task<bool> reveal(QString) override { co_return false; }
    };

    AppDesktop parts() { return {&launcher, &reveal, &snacks}; }
    // Gives `engine` what the app root gives it beside the app state.
    void give(QQmlEngine &engine) { QmlParts::give(engine, &lessonText); }

    NoLauncher launcher;
    NoReveal reveal;
    SnackChannel snacks{nullptr};
    LessonText lessonText{nullptr};
};
