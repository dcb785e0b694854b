// Replace-all in the code editor against the same replacements made by hand in one
// bare QTextCursor edit block, measured in one run: 10,000 occurrences in a
// 100,000-line text, literal text and a regular expression with a group. Prints
// the ratios.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_replaceall

#include "bench_support.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace varnel;

namespace {

// The checks below expect LINES / EVERY = 100000 / 10 = 10000 hits. That holds only while EVERY
// divides LINES: with 100001 lines the loop would write 10001 hits and the division would still
// give 10000.
constexpr int LINES = 100000;
constexpr int EVERY = 10; // one occurrence every tenth line

QString bigText()
{
    QString text;
    for (int i = 0; i < LINES; ++i) {
        if (i % EVERY == 0)
            text += QStringLiteral("    total = needle_%1(total) + other_value  # comment\n").arg(i);
        else
            text += QStringLiteral("    value_%1 = compute(%1) + other_value * 3  # comment\n").arg(i);
    }
    return text;
}

// Takes a copy, so sorting leaves the caller's rounds in order. Five values give index 2, the true
// middle; an even count gives the upper of the two middle values. The list must not be empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Called inside the timed spans too, so work that an edit leaves to the event loop counts towards
// its time.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A bare editor on a plain document, as a host would build it without varnel.
struct Bare
{
    Bare()
    {
        // Must come before setDocument(): QPlainTextEdit refuses a document whose layout is not a
        // QPlainTextDocumentLayout.
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        edit.setDocument(&document);
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        edit.resize(800, 600);
        edit.show();
    }
    // Declared before edit so that it is destroyed after it; setDocument() does not take
    // ownership.
    QTextDocument document;
    QPlainTextEdit edit;
};

} // namespace

class BenchReplaceAll : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replaceAll_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<bool>("isRegex");
        // Both rows lead to the same text: needle_10 becomes pin_10, either by swapping the word
        // alone or by carrying the captured 10 over through \1.
        QTest::newRow("literal") << "needle"
                                 << "pin" << false;
        QTest::newRow("regex with a group") << "needle_(\\d+)"
                                            << "pin_\\1" << true;
    }

    void replaceAll()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, templ);
        QFETCH(bool, isRegex);
        const QString text = bigText();
        QScrivane editor;
        editor.resize(800, 600);
        editor.show();
        Bare bare;
        // The manual side searches with an expression in both cases, so literal text is escaped to
        // match verbatim.
        const QRegularExpression expression(isRegex ? pattern : QRegularExpression::escape(pattern));

        QList<double> ours, byHand;
        int announced = 0;
        // Declared after the counter, so it is destroyed first and cuts the connection before the
        // captured reference dangles.
        QObject context;
        connect(editor.document(), &QTextDocumentEx::textEditChanged, &context,
                [&announced] { ++announced; });
        for (int round = 0; round < 5; ++round) {
            // Each round reloads both sides, since the previous one left no needle to replace.
            editor.setPlainText(text);
            bare.edit.setPlainText(text);
            settle();

            // Reset after loading, so that only signals from the replacement are counted.
            announced = 0;
            QElapsedTimer timer;
            timer.start();
            editor.replaceTextAll(pattern, templ, true, false, isRegex);
            settle();
            ours.append(timer.nsecsElapsed() / 1e6);
            // Demands one signal per replacement, not one for the whole edit block.
            QCOMPARE(announced, LINES / EVERY);

            timer.start();
            const int count = bench::replaceByHand(bare.document, expression, templ, isRegex);
            settle();
            byHand.append(timer.nsecsElapsed() / 1e6);
            QCOMPARE(count, LINES / EVERY);
            QCOMPARE(editor.toPlainText(), bare.edit.toPlainText());
        }
        // The ratio divides the two medians; it is not the median of the rounds' ratios.
        qInfo("replace all (%s), %d occurrences in %d lines: QScrivane %.1f ms, bare QTextCursor edit block "
              "%.1f ms, ratio %.2f",
              QTest::currentDataTag(), LINES / EVERY, LINES, median(ours), median(byHand),
              median(ours) / median(byHand));
    }
};

QTEST_MAIN(BenchReplaceAll)
#include "bench_replaceall.moc"
