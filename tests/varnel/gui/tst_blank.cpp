/*
 * Pins down which characters count as blank, and holds the function, the regular expression class
 * and the text helpers to that one definition. Each table row runs through both isBlank() and
 * blankCharacterClass(), so the two cannot drift apart unnoticed on these characters.
 * QChar::isSpace() is checked beside them to record where Qt's answer differs.
 */
#include "varnel/gui/blank.h"

#include <QRegularExpression>
#include <QTest>

using namespace varnel;

class TestBlank : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isBlank_data()
    {
        QTest::addColumn<uint>("ucs4");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<bool>("qtSpace"); // QChar::isSpace, which differs

        QTest::newRow("space") << 0x20u << true << true;
        QTest::newRow("tab") << 0x09u << true << true;
        QTest::newRow("line feed") << 0x0Au << true << true;
        QTest::newRow("carriage return") << 0x0Du << true << true;
        QTest::newRow("no-break space") << 0xA0u << true << true;
        QTest::newRow("ogham space mark") << 0x1680u << true << true;
        QTest::newRow("em space") << 0x2003u << true << true;
        QTest::newRow("line separator") << 0x2028u << true << true;
        QTest::newRow("paragraph separator") << 0x2029u << true << true;
        QTest::newRow("next line") << 0x85u << true << true;
        // The information separators are where the two definitions part: blank here, but not a
        // space to Qt.
        QTest::newRow("file separator") << 0x1Cu << true << false;
        QTest::newRow("unit separator") << 0x1Fu << true << false;
        QTest::newRow("letter") << uint('a') << false << false;
        QTest::newRow("zero-width space") << 0x200Bu << false << false;
        QTest::newRow("byte order mark") << 0xFEFFu << false << false;
        QTest::newRow("non-BMP letter") << 0x1D400u << false << false;
        QTest::newRow("lone surrogate") << 0xD800u << false << false;
    }

    void isBlank()
    {
        QFETCH(uint, ucs4);
        QFETCH(bool, blank);
        QFETCH(bool, qtSpace);
        QCOMPARE(varnel::isBlank(char32_t(ucs4)), blank);
        QCOMPARE(QChar::isSpace(ucs4), qtSpace);
        // fromUcs4() gives two UTF-16 units for the non-BMP row, so the pattern is also tried on a
        // surrogate pair.
        const QString text = QString::fromUcs4(reinterpret_cast<const char32_t *>(&ucs4), 1);
        const QRegularExpression oneBlank(u'^' + blankCharacterClass() + u'$');
        QVERIFY(oneBlank.isValid());
        QCOMPARE(oneBlank.match(text).hasMatch(), blank);
    }

    void texts()
    {
        const QString astral = QString::fromUcs4(U"\U0001D400");
        // Empty text counts as blank, since it holds no character that is not.
        QVERIFY(isBlankText(u""));
        QVERIFY(isBlankText(u" \t\u00A0\u001F"));
        QVERIFY(!isBlankText(u"  x"));
        // Tab, space and line separator make 3; counting stops at the x, so the later space adds
        // nothing.
        QCOMPARE(leadingBlankLength(u"\t \u2028x y"), 3);
        // The space counts 1 and the non-BMP letter ends the run at its first surrogate.
        QCOMPARE(leadingBlankLength(QString(u' ' + astral + u' ')), 1);
        QCOMPARE(leadingBlankLength(u"   "), 3);
    }
};

QTEST_MAIN(TestBlank)
#include "tst_blank.moc"
