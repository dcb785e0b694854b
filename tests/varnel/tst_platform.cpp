/*
 * Checks integer division that rounds down, the splitting of text into lines, the text form of
 * doubles, the platform's name and the error types. Qt Test runs each slot ending in _data first,
 * then calls the slot of the same name without that ending once per row, where QFETCH reads the
 * row's columns by name and type. A new case is therefore just a new row, and its values must
 * match the declared columns in order and type.
 */
#include "varnel/errors.h"
#include "varnel/platform.h"

#include <QTest>

#include <limits>

using namespace varnel;

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void platformName_isOneOfThree()
    {
        QVERIFY(QStringList({"win32", "darwin", "linux"}).contains(platformName()));
#if defined(Q_OS_LINUX)
        // Where Qt reports Linux, the exact name is required as well; elsewhere membership in the
        // list is enough.
        QCOMPARE(platformName(), QStringLiteral("linux"));
#endif
    }

    void floorDivMod_data()
    {
        QTest::addColumn<long long>("a");
        QTest::addColumn<long long>("b");
        QTest::addColumn<long long>("quotient");
        QTest::addColumn<long long>("remainder");
        QTest::newRow("positive") << 7LL << 2LL << 3LL << 1LL;
        // C++'s own / and % truncate towards zero and would give -3 and -1 here; rounding down
        // gives -4, and -4 * 2 + 1 = -7.
        QTest::newRow("negative dividend") << -7LL << 2LL << -4LL << 1LL;
        QTest::newRow("negative divisor") << 7LL << -2LL << -4LL << -1LL;
        QTest::newRow("both negative") << -7LL << -2LL << 3LL << -1LL;
        QTest::newRow("exact negative") << -6LL << 3LL << -2LL << 0LL;
        QTest::newRow("zero") << 0LL << -5LL << 0LL << 0LL;
    }

    void floorDivMod()
    {
        QFETCH(long long, a);
        QFETCH(long long, b);
        QFETCH(long long, quotient);
        QFETCH(long long, remainder);
        QCOMPARE(floorDiv(a, b), quotient);
        QCOMPARE(floorMod(a, b), remainder);
        // Ties the two functions together: the remainder takes the divisor's sign, so 7 by -2
        // gives -4 * -2 + -1 = 7.
        QCOMPARE(floorDiv(a, b) * b + floorMod(a, b), a);
    }

    void floorDivMod_refusesZero()
    {
        QVERIFY_THROWS_EXCEPTION(ValueError, floorDiv(1, 0));
        QVERIFY_THROWS_EXCEPTION(ValueError, floorMod(1, 0));
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // An empty text has no lines at all, where QString::split would return one empty string.
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("one letter") << "a" << QStringList {"a"};
        QTest::newRow("two lines") << "a\nb" << QStringList {"a", "b"};
        QTest::newRow("trailing break") << "a\n" << QStringList {"a"};
        QTest::newRow("lone break") << "\n" << QStringList {""};
        QTest::newRow("two breaks") << "\n\n" << QStringList {"", ""};
        QTest::newRow("crlf once") << "a\r\nb\r\n" << QStringList {"a", "b"};
        // The first \r ends "a" by itself, then \r\n counts as one break and ends an empty line.
        QTest::newRow("cr cr lf") << "a\r\r\nb" << QStringList {"a", "", "b"};
        // The literal is cut after \x0b and \x1c because a hex escape swallows the hex digits that
        // follow it, here the letters e and f.
        QTest::newRow("unicode breaks") << QString::fromUtf16(u"a\u2028b\u2029c\u0085d\x0b"
                                                              u"e\x1c"
                                                              u"f")
                                        << QStringList {"a", "b", "c", "d", "e", "f"};
        QTest::newRow("paragraph separator alone") << QString(QChar(0x2029)) << QStringList {""};
    }

    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // Qualified because the slot of the same name hides the function inside the class.
        QCOMPARE(varnel::splitLines(text), lines);
        QCOMPARE(lineCount(text), lines.size());
    }

    void floatText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole number") << 3.0 << "3.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("fraction") << 2.5 << "2.5";
        QTest::newRow("shortest digits") << 0.1 << "0.1";
        // The shortest digits that read back as the same double: this sum differs from 0.3 and
        // needs 17 of them.
        QTest::newRow("sum with round-off") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("negative") << -12.75 << "-12.75";
        QTest::newRow("last plain small") << 0.0001 << "0.0001";
        // Below 0.0001 the exponent form starts, with at least two exponent digits.
        QTest::newRow("first exponent small") << 0.00001 << "1e-05";
        QTest::newRow("small with digits") << 1.5e-7 << "1.5e-07";
        QTest::newRow("last plain large") << 1e15 << "1000000000000000.0";
        // The largest double below 1e16, so still written plain.
        QTest::newRow("sixteen digits") << 9999999999999998.0 << "9999999999999998.0";
        QTest::newRow("first exponent large") << 1e16 << "1e+16";
        QTest::newRow("large with digits") << 12345678901234567.0 << "1.2345678901234568e+16";
        QTest::newRow("three-digit exponent") << 1.5e300 << "1.5e+300";
        QTest::newRow("validator bound") << -1e100 << "-1e+100";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "inf";
        QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << "-inf";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "nan";
    }

    void floatText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(varnel::floatText(value), text);
    }

    void errors_carryKindAndMessage()
    {
        try {
            throw NotImplementedError(QStringLiteral("using `addSection` instead"));
        } catch (const Error &error) {
            QCOMPARE(error.message(), QStringLiteral("using `addSection` instead"));
            // The cast succeeds only if the thrown type survives being caught as its base.
            QVERIFY(dynamic_cast<const NotImplementedError *>(&error));
        }
        QCOMPARE(PermissionError().message(), QString());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below
// it.
QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
