/*
 * Feeds timed positions to a detector that remembers the sample before, and compares its answer
 * with the one stored beside each sample. A row runs in order through one new detector, so an
 * earlier sample decides what a later one is measured from.
 */
#include "varnel/widgets/scrivane/pointerhunch.h"

#include <QTest>

using namespace varnel;

struct Sample
{
    QPoint pos;
    qint64 timeMs;
    bool expected;
};
Q_DECLARE_METATYPE(QList<Sample>)

class TestPointerhunch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void update_data()
    {
        QTest::addColumn<QList<Sample>>("samples");
        // Each step is measured from the sample just before it.
        QTest::newRow("first sample") << QList<Sample> {{{500, 500}, 0, false}};
        QTest::newRow("same time, then measured from the second")
            << QList<Sample> {{{0, 0}, 10, false}, {{100, 0}, 10, false}, {{112, 0}, 20, true}};
        // 11 px in 31 ms is about 0.355 px/ms, just above 0.35; one millisecond more gives 0.344
        // and the answer turns false.
        QTest::newRow("11 px in 31 ms") << QList<Sample> {{{0, 0}, 0, false}, {{11, 0}, 31, true}};
        QTest::newRow("11 px in 32 ms") << QList<Sample> {{{0, 0}, 0, false}, {{11, 0}, 32, false}};
        // 14 / 40 is the speed limit itself, so the speed has to exceed it.
        QTest::newRow("exactly 0.35 px/ms") << QList<Sample> {{{0, 0}, 0, false}, {{0, 14}, 40, false}};
        // 6 + 4 = 10 in 1 ms is fast enough, but the distance has to exceed 10 too.
        QTest::newRow("Manhattan length exactly 10")
            << QList<Sample> {{{0, 0}, 0, false}, {{6, 4}, 1, false}};
        QTest::newRow("diagonal 8 by 8 in 20 ms") << QList<Sample> {{{0, 0}, 0, false}, {{-8, 8}, 20, true}};
        // The sample at 90 is refused, yet it becomes the base: 20 px in 1 ms follows.
        QTest::newRow("time goes backwards")
            << QList<Sample> {{{0, 0}, 100, false}, {{50, 0}, 90, false}, {{50, 20}, 91, true}};
        // Short steps don't add up, although they cover 50 px together.
        QList<Sample> smallSteps {{{0, 0}, 0, false}};
        for (int i = 1; i <= 10; ++i)
            smallSteps.append({{5 * i, 0}, i, false});
        QTest::newRow("ten steps of 5 px, 1 ms apart") << smallSteps;
        QTest::newRow("negative time stamps") << QList<Sample> {{{0, 0}, -100, false}, {{0, -30}, -90, true}};
    }

    void update()
    {
        QFETCH(QList<Sample>, samples);
        PointerhunchDetector detector;
        for (qsizetype i = 0; i < samples.size(); ++i) {
            const Sample &sample = samples[i];
            QVERIFY2(detector.update(sample.pos, sample.timeMs) == sample.expected,
                     qPrintable(QStringLiteral("sample %1").arg(i)));
        }
    }

    void reset_forgetsThePreviousSample()
    {
        PointerhunchDetector detector;
        QVERIFY(!detector.update({0, 0}, 0));
        detector.reset();
        QVERIFY(!detector.update({100, 0}, 1)); // would be fast, but it is the first again
        QVERIFY(detector.update({200, 0}, 2));
        QCOMPARE(PointerhunchDetector::V_THRESHOLD, 0.35);
        QCOMPARE(PointerhunchDetector::D_THRESHOLD, 10);
    }
};

QTEST_MAIN(TestPointerhunch)
#include "tst_pointerhunch.moc"
