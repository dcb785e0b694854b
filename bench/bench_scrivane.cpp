// The code editor against a bare QPlainTextEdit on a plain QTextDocument, measured
// in one run: loading 100,000 lines with setPlainText (time and memory) and typing
// one character in the middle of that text. Prints the ratios. Also times Backspace
// after Tab at wide tab stops behind long runs of blanks, which grows with the
// width and the run, not with their product.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_scrivane

#include "varnel/widgets/scrivane/scrivane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QTest>

#include <algorithm>
#include <malloc.h>

using namespace varnel;

namespace {

// Builds the same generated text for both editors, times operations on them and reduces the
// samples to medians that are printed through qInfo. Nothing is compared with a limit, so a slow
// result does not fail the run. In the load and typing measurements, settle() runs inside the
// timed span, so work that an editor posts to the event loop counts as part of its cost. The slots
// build their own widgets and share no state, so they can run singly or in any order.
constexpr int LINES = 100000;

// A single arg() fills both places of %1: i = 7 gives "value_7 = compute(7)". The last line ends
// in a newline too, so a document loaded with this text has one more, empty block after the LINES
// filled ones.
QString bigText()
{
    QString text;
    for (int i = 0; i < LINES; ++i)
        text += QStringLiteral("    value_%1 = compute(%1) + other_value * 3  # comment\n").arg(i);
    return text;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Sorts its own copy, so the caller's samples keep their order. The list must not be empty. With
// an even count the upper of the two middle values is taken: six samples give index 3, the fourth
// smallest.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// A bare editor on a plain document, as a host would build it without varnel.
struct Bare
{
    Bare()
    {
        // QPlainTextEdit accepts only a document with this kind of layout, so it has to be in
        // place before setDocument().
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        edit.setDocument(&document);
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    // Declared before the editor, so that it is destroyed after the editor that shows it.
    QTextDocument document;
    QPlainTextEdit edit;
};

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

class BenchScrivane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadHundredThousandLines()
    {
        const QString text = bigText();
        QList<double> ours, bare, oursMemory, bareMemory;
        // The heap is read before the editor exists, so the memory figure covers the widget as
        // well as the text. The clock starts only after the shown, still empty editor has settled,
        // which keeps construction and first display out of the time.
        auto loadOurs = [&] {
            const size_t before = heapInUse();
            auto editor = std::make_unique<QScrivane>();
            editor->resize(800, 600);
            editor->show();
            settle();
            QElapsedTimer timer;
            timer.start();
            editor->setPlainText(text);
            settle();
            ours.append(timer.nsecsElapsed() / 1e6);
            // Has to be read while the editor is alive, as it is freed when the lambda returns.
            oursMemory.append(double(heapInUse() - before));
        };
        auto loadBare = [&] {
            const size_t before = heapInUse();
            auto plain = std::make_unique<Bare>();
            plain->edit.resize(800, 600);
            plain->edit.show();
            settle();
            QElapsedTimer timer;
            timer.start();
            plain->edit.setPlainText(text);
            settle();
            bare.append(timer.nsecsElapsed() / 1e6);
            bareMemory.append(double(heapInUse() - before));
        };
        // Alternating which goes first, so neither side inherits the other's heap.
        for (int round = 0; round < 6; ++round) {
            if (round % 2) {
                loadBare();
                loadOurs();
            } else {
                loadOurs();
                loadBare();
            }
        }
        qInfo("setPlainText, %d lines: QScrivane %.1f ms, bare QPlainTextEdit %.1f ms, time ratio %.2f",
              LINES, median(ours), median(bare), median(ours) / median(bare));
        qInfo("memory after loading: QScrivane %.1f MB, bare QPlainTextEdit %.1f MB, memory ratio %.2f",
              median(oursMemory) / 1e6, median(bareMemory) / 1e6, median(oursMemory) / median(bareMemory));
    }

    void typeOneCharacterInTheMiddle()
    {
        const QString text = bigText();
        QScrivane editor;
        editor.resize(800, 600);
        editor.show();
        editor.setPlainText(text);
        editor.setTextCursor(editor.textCursor(QTextPoint {LINES / 2, 10}));
        Bare plain;
        plain.edit.resize(800, 600);
        plain.edit.show();
        plain.edit.setPlainText(text);
        QTextCursor middle(plain.document.findBlockByNumber(LINES / 2));
        // Column 10 lies just after the four blanks and "value_", before the digits of the line's
        // number.
        middle.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 10);
        plain.edit.setTextCursor(middle);
        plain.edit.setFocus();
        settle();

        constexpr int KEYS = 300;
        QList<double> ours, bareKey, bareInsert;
        for (int i = 0; i < KEYS; ++i) {
            QElapsedTimer timer;
            timer.start();
            QPenpoint caret = editor.textCursor();
            // Enters at the control, without a key event. The bare editor is therefore timed twice
            // below, with a key event and without.
            editor._control->insertText(QStringLiteral("x"), caret);
            settle();
            ours.append(timer.nsecsElapsed() / 1e3);

            timer.start();
            QTest::keyClick(&plain.edit, Qt::Key_X);
            settle();
            bareKey.append(timer.nsecsElapsed() / 1e3);

            timer.start();
            QTextCursor cursor = plain.edit.textCursor();
            cursor.insertText(QStringLiteral("y"));
            settle();
            bareInsert.append(timer.nsecsElapsed() / 1e3);
        }
        qInfo("one character at line %d: QScrivane through the control with its default extensions %.1f us, "
              "bare QPlainTextEdit keystroke %.1f us, ratio %.2f",
              LINES / 2, median(ours), median(bareKey), median(ours) / median(bareKey));
        qInfo("  (bare QPlainTextEdit cursor insertion without the key event: %.1f us, ratio %.2f)",
              median(bareInsert), median(ours) / median(bareInsert));
    }

    void backspaceAfterTab()
    {
        for (const int width : {4, 64, 256}) {
            for (const int blanks : {0, 10000, 100000}) {
                QScrivane editor;
                editor.setTabStopWidthSpaces(width);
                editor.setPlainText(QString(blanks, u' ') + QStringLiteral("x"));
                editor.setTextCursor(editor.textCursor(blanks));
                QList<double> times;
                for (int i = 0; i < 21; ++i) {
                    // Tab is pressed before the clock starts, so only the Backspace is timed.
                    QTest::keyClick(&editor, Qt::Key_Tab);
                    QElapsedTimer timer;
                    timer.start();
                    QTest::keyClick(&editor, Qt::Key_Backspace);
                    times.append(timer.nsecsElapsed() / 1e3);
                }
                qInfo("Backspace after Tab, width %d, behind %d blanks: %.1f us", width, blanks,
                      median(times));
            }
        }
    }
};

// Supplies main() with a QApplication, which the widgets need.
QTEST_MAIN(BenchScrivane)
#include "bench_scrivane.moc"
