#pragma once

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>

// A lesson's worksheet with the learner's answers as a PDF, drawn with Qt's
// own PDF writer through a QTextDocument, so Hindi text is shaped by the same
// engine as on screen (the fonts come from the system: Noto Sans and Noto
// Sans Devanagari, Debian's fonts-noto-core). Needs a QGuiApplication.
//
// The page: the store and worksheet number, the lesson title, the learner's
// name, the date and whether the worksheet is finished, the aim, then each
// question with its answer in words: the chosen options by their text, a
// scale's number with its two ends, a list's entries numbered; a question
// without an answer gets blank lines to write on (and its options or scale to
// mark), so the sheet also serves on paper.
class WorksheetPdf {
public:
    struct Sheet {
        QJsonObject worksheet; // one language's worksheet: "num", "aim", "questions"
        QJsonObject answers;   // question number in decimal to the answer, as the client stores it
        bool done = false;
        QString lang; // "hi" for Hindi labels, anything else for English
        QString lessonTitle;
        QString learnerName;
        QString storeName;
        QDate date;
    };

    static QByteArray render(const Sheet &sheet);
};
