// Writes what the desktop needs to show the app: the desktop entry, the AppStream metainfo and
// the icon at the sizes of the hicolor theme, rendered from the one SVG; and the package's
// changelog, dated on the same day as the metainfo's release.
#include "desktop_documents.h"
#include "desktop_text.h"
#include "i18n/i18n.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace {

// Pixel sizes of the square icons; each one gets its own folder in the theme.
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Creates missing parent folders, then writes through QSaveFile, which fills a temporary file and
// puts it in place on commit. If anything fails, an existing file at the path keeps its old
// content.
bool writeFile(const QString &path, const QByteArray &data) {
    QSaveFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The result need not be checked here: QSaveFile remembers a write error, and commit() then
    // returns false.
    file.write(data);
    return file.commit();
}

// Draws the SVG afresh at each size instead of scaling one picture down. It stops at the first
// failure, and sizes saved before that stay on the disk.
bool renderIcons(const QString &svgPath, const QString &outDir) {
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) {
        return false;
    }
    for (const int size : kIconSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory, so it must be cleared before the icon is drawn
        // over it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drawing is stretched to fill the square, so an SVG that is not square would come out
        // distorted.
        renderer.render(&painter, QRectF(0, 0, size, size));
        // Painting has to end before the image is saved; otherwise the painter would stay active
        // on it until the end of the loop body.
        painter.end();
        // Both %1 take the same number: size 48 gives "/icons/hicolor/48x48/apps".
        const QString dir = outDir + u"/icons/hicolor/%1x%1/apps"_s.arg(size);
        // The file name without its ending must equal desktopids::kIcon, because the Icon key of
        // the entry finds the picture by that name.
        if (!QDir().mkpath(dir) || !image.save(dir + u"/vu-viduraze.png"_s, "PNG")) {
            return false;
        }
    }
    return true;
}

// Returns the known screenshots that can be read in the folder, in the order listed here. A
// missing one is skipped without an error, and with none left the metainfo has no screenshots
// block.
QList<DesktopScreenshot> screenshots(const QString &dir) {
    QList<DesktopScreenshot> shots = {
        {u"courses.png"_s, u"The learner's courses with their progress"_s, {}, true},
        {u"lesson.png"_s, u"A lesson with its picture and video"_s, {}, false},
        {u"quiz.png"_s, u"A quiz and its pass mark"_s, {}, false},
        {u"progress.png"_s, u"The practice streak, the weekly goal and the course outline"_s, {}, false},
    };
    QList<DesktopScreenshot> present;
    for (DesktopScreenshot &shot : shots) {
        QImageReader reader(dir + u'/' + shot.file);
        if (reader.canRead()) {
            // The size comes from the reader without loading the picture first. If the format
            // cannot tell it, the size is invalid and metainfo leaves out width and height.
            shot.size = reader.size();
            present.append(shot);
        }
    }
    return present;
}

} // namespace

// Checks the output folder, catalogue and build number before writing anything, then writes the
// entry, the metainfo, the changelog and the icons in that order. Any failure ends with exit code
// 1, and files already written are not removed.
int main(int argc, char *argv[]) {
    // Rendering needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // QGuiApplication reads this variable when it is constructed, so it has to be set before
        // that. A platform chosen by the caller is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption catalogOption(u"catalog"_s, u"Translation catalogue (JSON)."_s, u"file"_s);
    const QCommandLineOption svgOption(u"svg"_s, u"The app's icon (SVG)."_s, u"file"_s);
    const QCommandLineOption shotsOption(u"screenshots"_s, u"Folder of the screenshots."_s, u"folder"_s);
    const QCommandLineOption urlOption(u"screenshot-url"_s, u"Where the screenshots are published."_s,
                                       u"url"_s);
    const QCommandLineOption versionOption(u"version"_s, u"Release version."_s, u"version"_s);
    const QCommandLineOption buildOption(u"build"_s, u"Build number."_s, u"number"_s);
    const QCommandLineOption outOption(u"out"_s, u"Output folder."_s, u"folder"_s);
    const QCommandLineOption changelogOption(
        u"changelog"_s, u"Debian changelog to date: {release-date} becomes the build's day."_s, u"file"_s);
    parser.addOptions({catalogOption, svgOption, shotsOption, urlOption, versionOption, buildOption,
                       outOption, changelogOption});
    // Ends the program by itself for --help and for unknown options.
    parser.process(app);

    const QString out = parser.value(outOption);
    QFile catalogFile(parser.value(catalogOption));
    if (out.isEmpty() || !catalogFile.open(QIODevice::ReadOnly)) {
        qCritical("vu_desktop_files: no output folder or unreadable catalogue");
        return 1;
    }
    const DesktopCatalog catalog = parseCatalog(catalogFile.readAll());
    // An empty catalogue would still give valid files, only without translations, so it is treated
    // as an error instead of passing unnoticed.
    if (catalog.isEmpty()) {
        qCritical("vu_desktop_files: the catalogue could not be read");
        return 1;
    }
    bool buildOk = false;
    // A missing option gives an empty text, which fails the conversion just as letters do.
    const qint64 build = parser.value(buildOption).toLongLong(&buildOk);
    if (!buildOk) {
        qCritical("vu_desktop_files: --build needs a number");
        return 1;
    }

    const MetainfoRelease release{QString::fromUtf16(desktopids::kComponentId), parser.value(versionOption),
                                  releaseDate(build), parser.value(urlOption),
                                  screenshots(parser.value(shotsOption))};
    const QString entryPath = out + u'/' + QString::fromUtf16(desktopids::kEntryId);
    // Named after the component id inside the file, which gives
    // "in.viduraze.vu_viduraze.metainfo.xml".
    const QString metainfoPath = out + u'/' + release.componentId + u".metainfo.xml"_s;
    if (!writeFile(entryPath, desktopEntry(catalog).toUtf8()) ||
        !writeFile(metainfoPath, metainfo(catalog, release).toUtf8())) {
        qCritical("vu_desktop_files: could not write into %s", qPrintable(out));
        return 1;
    }
    // The package's changelog gives the build the same day as the metainfo and the app.
    QFile changelog(parser.value(changelogOption));
    // The changelog is required: without the option the file name is empty and opening it fails.
    // Every occurrence of the placeholder is replaced.
    if (!changelog.open(QIODevice::ReadOnly) ||
        !writeFile(out + u"/changelog"_s, QString::fromUtf8(changelog.readAll())
                                              .replace(u"{release-date}"_s, changelogDate(build))
                                              .toUtf8())) {
        qCritical("vu_desktop_files: could not date the changelog");
        return 1;
    }
    if (!renderIcons(parser.value(svgOption), out)) {
        qCritical("vu_desktop_files: could not render the icon");
        return 1;
    }
    return 0;
}
