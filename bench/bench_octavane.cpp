// The hex editor's costs must not grow with the bytes it shows: a paint touches
// only the visible rows, and a typed digit writes one byte in place.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_octavane

#include "varnel/widgets/scrivane/octavane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <limits>

using namespace varnel;

namespace {

constexpr qsizetype kLarge = 100 * 1024 * 1024;
constexpr qsizetype kSmall = 1024;
constexpr qint64 kNever = std::numeric_limits<qint64>::max();

std::shared_ptr<QByteArray> filled(qsizetype size)
{
    auto bytes = std::make_shared<QByteArray>(size, Qt::Uninitialized);
    char *data = bytes->data();
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 131) >> 3);
    return bytes;
}

// The best of several rounds, in nanoseconds: the least disturbed measurement.
qint64 best(int rounds, const std::function<void()> &prepare, const std::function<void()> &work)
{
    qint64 fastest = kNever;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, timer.nsecsElapsed());
    }
    return fastest;
}

void report(const char *what, qint64 large, qint64 small)
{
    qInfo("%s: 100 MB %.3f ms, 1 KB %.3f ms, ratio %.3f", what, large / 1e6, small / 1e6,
          double(large) / double(small));
}

} // namespace

class BenchOctavane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paintOneViewport()
    {
        QOctavane large, small;
        large.setBytes(filled(kLarge));
        small.setBytes(filled(kSmall));
        QImage image(QSize(800, 600), QImage::Format_ARGB32_Premultiplied);
        for (QOctavane *editor : {&large, &small}) {
            editor->resize(image.size());
            editor->show();
            QVERIFY(QTest::qWaitForWindowExposed(editor));
            editor->setCursorPos(editor->bytes()->size() / 2, 1);
            editor->setCursorPos(editor->bytes()->size() / 2 + 40, 0, true);
        }
        // The large array is shown from its middle, the small one from its start:
        // both viewports are full of rows.
        large.verticalScrollBar()->setValue(large.verticalScrollBar()->maximum() / 2);
        QVERIFY(small.verticalScrollBar()->maximum() > 0);

        const auto paint = [&](QOctavane &editor) {
            return [&] {
                for (int i = 0; i < 50; ++i)
                    editor.viewport()->render(&image);
            };
        };
        const auto nothing = [] {};
        qint64 largeNs = kNever, smallNs = kNever;
        for (int pass = 0; pass < 3; ++pass) { // interleaved, so both see the same machine
            largeNs = std::min(largeNs, best(3, nothing, paint(large)));
            smallNs = std::min(smallNs, best(3, nothing, paint(small)));
        }
        report("painting one viewport 50 times", largeNs, smallNs);
    }

    void typeTenThousandDigits()
    {
        auto largeBytes = filled(kLarge);
        auto smallBytes = filled(kSmall);
        QOctavane large, small;
        const QString digits = QStringLiteral("0123456789abcdef");
        // Both type the same sequence: 500 bytes from the same offset, ten times over,
        // so that neither stops at the end of its bytes.
        const qsizetype start = 256;
        const auto typing = [&](QOctavane &editor) {
            return [&] {
                for (int i = 0; i < 10000; ++i) {
                    if (i % 1000 == 0)
                        editor.setCursorPos(start, 0);
                    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(digits.at(i % 16)));
                    QApplication::sendEvent(&editor, &event);
                }
            };
        };
        // Each round starts on fresh history over the same bytes.
        const auto reset = [](QOctavane &editor, const std::shared_ptr<QByteArray> &bytes) {
            return [&] { editor.setBytes(bytes); };
        };
        qint64 largeNs = kNever, smallNs = kNever;
        for (int pass = 0; pass < 3; ++pass) {
            largeNs = std::min(largeNs, best(3, reset(large, largeBytes), typing(large)));
            smallNs = std::min(smallNs, best(3, reset(small, smallBytes), typing(small)));
        }
        report("typing 10,000 digits", largeNs, smallNs);
    }
};

QTEST_MAIN(BenchOctavane)
#include "bench_octavane.moc"
