#include "varnel/widgets/pariscope/chardiff.h"

#include "testlimits.h"

#include <QRandomGenerator>
#include <QTest>

#include <chrono>
#include <limits>

using namespace varnel;
using namespace std::chrono_literals;

namespace {

// A time limit, which turns on the speed-ups of a limited comparison, that no
// comparison here comes near on any machine: a script cut short by it would differ.
QDeadlineTimer unreachedLimit()
{
    return QDeadlineTimer(std::chrono::milliseconds(testlimits::waitMs));
}

// Scripts written as "=3 -1 +2".
QString describe(const QList<DiffPiece> &script)
{
    QStringList parts;
    for (const DiffPiece &piece : script)
        parts << QChar(char16_t(piece.op)) + QString::number(piece.count);
    return parts.join(u' ');
}

// Code points as the diff counts them. Qt's own conversion would turn every lone
// surrogate into U+FFFD and so make two different ones look equal.
QList<uint> codePoints(const QString &text)
{
    QList<uint> points;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points << QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        } else {
            points << text.at(i).unicode();
        }
    }
    return points;
}

// Rebuilds both texts from the script by code points and checks the normal form.
// Returns an empty string when all holds.
QString checkScript(const QString &text1, const QString &text2, const QList<DiffPiece> &script)
{
    const QList<uint> a = codePoints(text1);
    const QList<uint> b = codePoints(text2);
    QList<uint> rebuilt1;
    QList<uint> rebuilt2;
    qsizetype i = 0;
    qsizetype j = 0;
    for (qsizetype k = 0; k < script.size(); ++k) {
        const DiffPiece &piece = script.at(k);
        if (piece.count <= 0)
            return QStringLiteral("empty piece at %1").arg(k);
        if (k > 0 && script.at(k - 1).op == piece.op)
            return QStringLiteral("pieces %1 and %2 share an operation").arg(k - 1).arg(k);
        if (piece.op == DiffOp::Insert && k + 1 < script.size() && script.at(k + 1).op == DiffOp::Delete)
            return QStringLiteral("insert before delete at %1").arg(k);
        if (piece.op != DiffOp::Insert) {
            if (i + piece.count > a.size())
                return QStringLiteral("piece %1 runs past the first text").arg(k);
            rebuilt1 += a.mid(i, piece.count);
        }
        if (piece.op != DiffOp::Delete) {
            if (j + piece.count > b.size())
                return QStringLiteral("piece %1 runs past the second text").arg(k);
            rebuilt2 += b.mid(j, piece.count);
        }
        if (piece.op == DiffOp::Equal && a.mid(i, piece.count) != b.mid(j, piece.count))
            return QStringLiteral("equal piece %1 differs").arg(k);
        // A replacement shares nothing at its ends.
        if (piece.op == DiffOp::Delete && k + 1 < script.size() && script.at(k + 1).op == DiffOp::Insert) {
            const qsizetype n = script.at(k + 1).count;
            if (a.at(i) == b.at(j) || a.at(i + piece.count - 1) == b.at(j + n - 1))
                return QStringLiteral("replacement at %1 shares an end").arg(k);
        }
        if (piece.op != DiffOp::Insert)
            i += piece.count;
        if (piece.op != DiffOp::Delete)
            j += piece.count;
    }
    if (rebuilt1 != a)
        return QStringLiteral("first text not rebuilt");
    if (rebuilt2 != b)
        return QStringLiteral("second text not rebuilt");
    return {};
}

QString randomText(QRandomGenerator &random, const QStringList &alphabet, int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(int(alphabet.size())));
    return text;
}

// Deletes, inserts and replaces a few stretches, by code points.
QString edited(QRandomGenerator &random, const QString &text, const QStringList &alphabet)
{
    QList<uint> points = text.toUcs4();
    const int edits = random.bounded(1, 5);
    for (int e = 0; e < edits; ++e) {
        const int at = random.bounded(int(points.size()) + 1);
        const int removed = random.bounded(std::min<int>(4, int(points.size()) - at) + 1);
        points.remove(at, removed);
        const QList<uint> added = randomText(random, alphabet, random.bounded(4)).toUcs4();
        for (int k = 0; k < added.size(); ++k)
            points.insert(at + k, added.at(k));
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
}

QString lines(QRandomGenerator &random, int count)
{
    static const QStringList words {QStringLiteral("return"), QStringLiteral("value"), QStringLiteral("self"),
                                    QStringLiteral("def"),    QStringLiteral("x"),     QStringLiteral("(")};
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QString(random.bounded(3) * 4, u' ');
        const int n = random.bounded(1, 5);
        for (int w = 0; w < n; ++w)
            text += words.at(random.bounded(int(words.size()))) + u' ';
        text += u'\n';
    }
    return text;
}

} // namespace

class TestCharDiff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void golden_data()
    {
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("text2");
        QTest::addColumn<QString>("script");

        const QString grin = QString::fromUcs4(U"\U0001F600", 1);
        const QString beam = QString::fromUcs4(U"\U0001F601", 1);
        QTest::newRow("both empty") << QString() << QString() << QString();
        QTest::newRow("equal") << QStringLiteral("abc") << QStringLiteral("abc") << QStringLiteral("=3");
        QTest::newRow("insert all") << QString() << QStringLiteral("abc") << QStringLiteral("+3");
        QTest::newRow("delete all") << QStringLiteral("abc") << QString() << QStringLiteral("-3");
        QTest::newRow("replacement") << QStringLiteral("The cat") << QStringLiteral("The hat")
                                     << QStringLiteral("=4 -1 +1 =2");
        QTest::newRow("inside") << QStringLiteral("abc") << QStringLiteral("xabcx")
                                << QStringLiteral("+1 =3 +1");
        QTest::newRow("around") << QStringLiteral("xabcx") << QStringLiteral("abc")
                                << QStringLiteral("-1 =3 -1");
        QTest::newRow("word boundary") << QStringLiteral("The cat came.")
                                       << QStringLiteral("The cat cat came.") << QStringLiteral("=8 +4 =5");
        QTest::newRow("CR LF to LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb")
                                     << QStringLiteral("=1 -1 =2");
        // Both share the high surrogate U+D83D: no half of a pair is ever equal.
        QTest::newRow("astral pair") << grin << beam << QStringLiteral("-1 +1");
        QTest::newRow("astral inside")
            << u'x' + grin + u'y' << u'x' + beam + u'y' << QStringLiteral("=1 -1 +1 =1");
        QTest::newRow("astral counts")
            << grin + grin + u'a' << grin + grin + u'b' << QStringLiteral("=2 -1 +1");
        // A lone surrogate is one character of its own and never equals another.
        QTest::newRow("lone surrogates")
            << QString(QChar(0xd800)) << QString(QChar(0xd801)) << QStringLiteral("-1 +1");
        // Small equalities between larger changes are absorbed.
        QTest::newRow("absorbed") << QStringLiteral("mouse") << QStringLiteral("sofas")
                                  << QStringLiteral("-5 +5");
    }

    void golden()
    {
        QFETCH(QString, text1);
        QFETCH(QString, text2);
        QFETCH(QString, script);
        const QList<DiffPiece> result = diffCharacters(text1, text2, QDeadlineTimer::Forever);
        QCOMPARE(describe(result), script);
        QCOMPARE(checkScript(text1, text2, result), QString());
        QCOMPARE(describe(diffCharacters(text1, text2, unreachedLimit())), script);
    }

    // Random and edited texts of every kind the viewer meets; both with and without
    // a time limit, since a limit turns on speed-ups with their own paths.
    void randomized_data()
    {
        QTest::addColumn<QStringList>("alphabet");
        QTest::addColumn<int>("maxLength");

        const QString grin = QString::fromUcs4(U"\U0001F600", 1);
        const QString beam = QString::fromUcs4(U"\U0001F601", 1);
        const QString cat = QString::fromUcs4(U"\U0001F431", 1);
        QTest::newRow("ascii") << QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                               QStringLiteral(" "), QStringLiteral("\n")}
                               << 40;
        QTest::newRow("astral") << QStringList {grin, beam, cat, QStringLiteral("a"), QStringLiteral("\n")}
                                << 40;
        QTest::newRow("cr lf") << QStringList {QStringLiteral("\r\n"), QStringLiteral("\n"),
                                               QStringLiteral("\r"), QStringLiteral("x"), QStringLiteral(" ")}
                               << 40;
        QTest::newRow("lone surrogates")
            << QStringList {QString(QChar(0xd83d)), QString(QChar(0xde00)), grin, QStringLiteral("a")} << 40;
        QTest::newRow("long lines") << QStringList {QStringLiteral("ab"), QStringLiteral("ba"),
                                                    QStringLiteral("abc\n"), QStringLiteral("\n"), grin}
                                    << 400;
    }

    void randomized()
    {
        QFETCH(QStringList, alphabet);
        QFETCH(int, maxLength);
        QRandomGenerator random(20240611);
        for (int round = 0; round < 300; ++round) {
            const QString text1 = randomText(random, alphabet, random.bounded(maxLength + 1));
            const QString text2 = round % 3 == 0 ? randomText(random, alphabet, random.bounded(maxLength + 1))
                                                 : edited(random, text1, alphabet);
            for (const QDeadlineTimer &deadline :
                 {QDeadlineTimer(QDeadlineTimer::Forever), unreachedLimit()}) {
                const QList<DiffPiece> script = diffCharacters(text1, text2, deadline);
                const QString problem = checkScript(text1, text2, script);
                if (!problem.isEmpty()) {
                    qWarning() << text1 << text2 << describe(script) << deadline.isForever();
                    QFAIL(qPrintable(problem));
                }
            }
        }
    }

    // Line by line first for long texts; the changed runs then by character.
    void longTexts()
    {
        QRandomGenerator random(7);
        for (int round = 0; round < 20; ++round) {
            const QString text1 = lines(random, 300);
            QStringList split = text1.split(u'\n');
            for (int e = 0; e < 10; ++e) {
                const int at = random.bounded(int(split.size()));
                switch (random.bounded(3)) {
                case 0:
                    split.removeAt(at);
                    break;
                case 1:
                    split.insert(at, QStringLiteral("inserted %1").arg(e));
                    break;
                default:
                    split[at] += QStringLiteral(" changed");
                }
            }
            const QString text2 = split.join(u'\n');
            const QList<DiffPiece> script = diffCharacters(text1, text2, unreachedLimit());
            QCOMPARE(checkScript(text1, text2, script), QString());
            qsizetype changed = 0;
            for (const DiffPiece &piece : script)
                changed += piece.op == DiffOp::Equal ? 0 : piece.count;
            QVERIFY2(changed < text1.size() / 4, qPrintable(describe(script)));
        }
        // One character changed deep inside a long text.
        const QString text1 = lines(random, 2000);
        QString text2 = text1;
        text2[text2.size() / 2] = u'#';
        const QList<DiffPiece> script = diffCharacters(text1, text2, unreachedLimit());
        QCOMPARE(checkScript(text1, text2, script), QString());
        QCOMPARE(script.size(), 4);
    }

    // Without a deadline the work is bounded in counted steps: pairs whose full
    // comparison would take minutes give a complete script at once, and the same
    // one on every call.
    void boundedWithoutDeadline_data()
    {
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("text2");

        QRandomGenerator random(5);
        const QStringList letters {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                   QStringLiteral("d")};
        const QString longLine = randomText(random, letters, 200000);
        QTest::newRow("one long line") << longLine << randomText(random, letters, 200000);
        // Too costly by character though short on one side: compared by lines.
        QTest::newRow("short against long") << randomText(random, letters, 100) << longLine;
        const QString manyLines = lines(random, 20000);
        QTest::newRow("unrelated lines") << manyLines << lines(random, 20000);
    }

    void boundedWithoutDeadline()
    {
        QFETCH(QString, text1);
        QFETCH(QString, text2);
        const QList<DiffPiece> script = diffCharacters(text1, text2, QDeadlineTimer::Forever);
        QCOMPARE(checkScript(text1, text2, script), QString());
        QCOMPARE(describe(diffCharacters(text1, text2, QDeadlineTimer::Forever)), describe(script));
    }

    // Long common ends, beyond the context the comparison keeps, are counted from
    // their length where they hold no surrogate: pairs and lone surrogates at every
    // alignment in either end must still count as the diff counts them.
    void longCommonEndsWithSurrogates()
    {
        const QString grin = QString::fromUcs4(U"\U0001F600", 1);
        const QStringList filler {QStringLiteral("ab"), QStringLiteral("c\n"), QStringLiteral("d")};
        const QStringList odd {grin, QString(QChar(0xd83d)), QString(QChar(0xde00))};
        QRandomGenerator random(31337);
        for (int round = 0; round < 400; ++round) {
            const auto end = [&] {
                QString text = randomText(random, filler, random.bounded(300, 700));
                // None in every fourth round, else one or two at random places.
                const int count = round % 4 == 0 ? 0 : random.bounded(1, 3);
                for (int k = 0; k < count; ++k)
                    text.insert(random.bounded(int(text.size()) + 1), odd.at(random.bounded(3)));
                return text;
            };
            const QString head = end();
            const QString tail = end();
            const QString text1 = head + randomText(random, filler, random.bounded(4)) + tail;
            const QString text2 = round % 5 ? head + QStringLiteral("#") + tail : text1;
            const QList<DiffPiece> script = diffCharacters(text1, text2, unreachedLimit());
            const QString problem = checkScript(text1, text2, script);
            if (!problem.isEmpty()) {
                qWarning() << text1 << text2 << describe(script);
                QFAIL(qPrintable(problem));
            }
        }
    }

    // A deadline that has passed compares nothing: what lies between the common ends
    // is deleted and inserted whole, at once. Newer Qt versions give every expired
    // timer the least deadline there is; older ones give it to a timer set there.
    void deadline_passed_data()
    {
        QTest::addColumn<QDeadlineTimer>("deadline");

        QTest::newRow("just expired") << QDeadlineTimer(0);
        QDeadlineTimer least;
        least.setDeadline(std::numeric_limits<qint64>::min());
        QTest::newRow("least deadline") << least;
    }

    void deadline_passed()
    {
        QFETCH(QDeadlineTimer, deadline);
        QVERIFY(deadline.hasExpired());

        QCOMPARE(describe(diffCharacters(QStringLiteral("abXYZcd"), QStringLiteral("abQRcd"), deadline)),
                 QStringLiteral("=2 -3 +2 =2"));

        // Rows that a comparison would find equal between changed ones, and ends that
        // differ, so that no common end takes the rows.
        QString text1 = QStringLiteral("first\n");
        QString text2 = QStringLiteral("begin\n");
        for (int row = 0; row < 20000; ++row) {
            const QString text = QStringLiteral("row %1\n").arg(row);
            text1 += text;
            text2 += row % 5000 == 2500 ? QStringLiteral("changed\n") : text;
        }
        text1 += QStringLiteral("last");
        text2 += QStringLiteral("end");
        QVERIFY(describe(diffCharacters(text1, text2, QDeadlineTimer::Forever)).count(u'=') >= 4);
        const QList<DiffPiece> script = diffCharacters(text1, text2, deadline);
        QCOMPARE(checkScript(text1, text2, script), QString());
        QCOMPARE(describe(script), QStringLiteral("-%1 +%2").arg(text1.size()).arg(text2.size()));
    }

    // A deadline that may or may not pass during the comparison, depending on the
    // machine, still leaves the script complete.
    void deadline_meanwhile()
    {
        QRandomGenerator random(99);
        const QStringList alphabet {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                    QStringLiteral("d")};
        const QString text1 = randomText(random, alphabet, 300000);
        const QString text2 = randomText(random, alphabet, 300000);
        const QList<DiffPiece> script = diffCharacters(text1, text2, QDeadlineTimer(200ms));
        QCOMPARE(checkScript(text1, text2, script), QString());
    }

    void codePointHelpers()
    {
        const QString grin = QString::fromUcs4(U"\U0001F600", 1);
        const QString text = u'a' + grin + QChar(0xdc00) + u'b';
        QCOMPARE(codePointCount(text), 4);
        QCOMPARE(codePointCount(QString()), 0);
        QCOMPARE(codePointOffset(text, 0, 2), 3);
        QCOMPARE(codePointOffset(text, 1, 3), 5);
        QCOMPARE(codePointOffset(text, 0, 4), 5);
        QCOMPARE(codePointOffset(text, 0, 5), -1);
        QCOMPARE(codePointOffset(text, 5, 0), 5);
    }

    // A place outside the text gives -1 and reads nothing outside it.
    void codePointOffset_fromOutsideTheText_data()
    {
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<qsizetype>("count");

        QTest::newRow("-1, one code point") << qsizetype(-1) << qsizetype(1);
        QTest::newRow("-4096, none") << qsizetype(-4096) << qsizetype(0);
        QTest::newRow("-4096, two code points") << qsizetype(-4096) << qsizetype(2);
        QTest::newRow("lowest, one code point") << std::numeric_limits<qsizetype>::min() << qsizetype(1);
    }

    void codePointOffset_fromOutsideTheText()
    {
        QFETCH(qsizetype, from);
        QFETCH(qsizetype, count);
        // Its own buffer, so that a read before it is one the address checker sees.
        const QString text = u'a' + QString::fromUcs4(U"\U0001F600", 1) + u'b';
        QCOMPARE(codePointOffset(text, from, count), qsizetype(-1));
    }
};

QTEST_APPLESS_MAIN(TestCharDiff)
#include "tst_chardiff.moc"
