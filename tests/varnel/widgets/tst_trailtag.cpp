/*
 * Tests a label that shows a trail of crumbs as HTML links and reports a click with the crumb's
 * text and value. Expected HTML is put together by crumbLink and separator and compared with the
 * label's text character by character. A link carries just its crumb's index, as in #2, and the
 * tests emit linkActivated by hand to see how that index leads back to text and value. The colour
 * tests check that a new colour, set by call, property or style sheet, rebuilds the HTML.
 */
#include "varnel/errors.h"
#include "varnel/widgets/stylehelpers.h"
#include "varnel/widgets/trailtag.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace varnel;

namespace {

// The spaces around the text and the order of the style entries count, as the comparison is exact.
// The text is filled in last, so a percent sign with a digit in it would not be taken for a
// placeholder.
QString crumbLink(int index, const QString &text, const QString &colour = QStringLiteral("#000000"))
{
    return QStringLiteral("<a style='color:%1;text-decoration:underline;outline:none;' href=\"#%2\"> %3 </a>")
        .arg(colour)
        .arg(index)
        .arg(text);
}

QString separator(const QString &colour = QStringLiteral("#000000"))
{
    return QStringLiteral("<span style='color:%1'> &#9656; </span>").arg(colour);
}

} // namespace

class TestTrailtag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One test sets a style sheet on the whole application; left in place it would recolour the
    // labels of later tests.
    void cleanup() { qApp->setStyleSheet(QString()); }

    void html_data();
    void html();
    void setUp();
    void unequalLengthsAreRefused();
    void linkActivation_data();
    void linkActivation();
    void textColor();
    void textColorFromTheApplicationStyleSheet();
};

// Separators stand between crumbs only, so no crumbs give an empty string. Markup in a text goes
// into the link unescaped, and equal texts stay apart by their index, here 0 and 2.
void TestTrailtag::html_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("expected");
    QTest::addRow("none") << QStringList() << QString();
    QTest::addRow("one") << QStringList {"Home"} << crumbLink(0, "Home");
    QTest::addRow("two") << QStringList {"Home", "Docs"}
                         << crumbLink(0, "Home") + separator() + crumbLink(1, "Docs");
    QTest::addRow("three, markup kept")
        << QStringList {"a", "<b>b</b> & c", "a"}
        << crumbLink(0, "a") + separator() + crumbLink(1, "<b>b</b> & c") + separator() + crumbLink(2, "a");
}

void TestTrailtag::html()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, expected);
    QVariantList values;
    for (int i = 0; i < texts.size(); ++i)
        values << i;
    QTrailtag label(texts, values);
    QCOMPARE(label.text(), expected);

    // Emptying the label and filling it again must give the same HTML as the constructor did, with
    // nothing left over from the first filling.
    label.set({}, {});
    QCOMPARE(label.text(), QString());
    label.set(texts, values);
    QCOMPARE(label.text(), expected);
}

// An ordinary test of a new label's defaults: Qt Test gives this name no special role, unlike init
// and cleanup.
void TestTrailtag::setUp()
{
    QTrailtag label({QStringLiteral("a")}, {1});
    QVERIFY(!label.parent());
    QVERIFY(label.wordWrap());
    QCOMPARE(label.textFormat(), Qt::RichText);
    QCOMPARE(label.textInteractionFlags(), Qt::TextBrowserInteraction);
    QCOMPARE(label.getTextColor(), QColor(Qt::black));
    QVERIFY(label.toolTip().isEmpty());
    QCOMPARE(styleSheetClassName(label.metaObject()), QStringLiteral("varnel--QTrailtag"));
}

void TestTrailtag::unequalLengthsAreRefused()
{
    const QString message = QStringLiteral("texts and userData must have the same length");
    try {
        QTrailtag label({QStringLiteral("a"), QStringLiteral("b")}, {1});
        QFAIL("no error");
    } catch (const ValueError &error) {
        QCOMPARE(error.message(), message);
    }

    QTrailtag label({QStringLiteral("a"), QStringLiteral("b")}, {1, 2});
    label.setTextColor(QColor(Qt::red));
    const QString before = label.text();
    try {
        // A refused set() must leave the label as it was. The checks below cover text and colour,
        // and the click on #1 shows that the old texts and values are both still in use.
        label.set({QStringLiteral("x")}, {});
        QFAIL("no error");
    } catch (const ValueError &error) {
        QCOMPARE(error.message(), message);
    }
    QCOMPARE(label.text(), before);
    QCOMPARE(label.getTextColor(), QColor(Qt::red));
    QSignalSpy clicked(&label, &QTrailtag::crumbClicked);
    Q_EMIT label.linkActivated(QStringLiteral("#1"));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first(), QVariantList({QStringLiteral("b"), QVariant(2)}));
}

// A link needs a number sign and a digit to pass as well formed; otherwise the warning is about
// the format. What passes but is no index from 0 to 3, such as #9, #1a or a number too big for an
// int, gets the other warning.
void TestTrailtag::linkActivation_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("crumb"); // -1: nothing emitted
    QTest::addColumn<QString>("warning");
    QTest::addRow("first") << "#0" << 0 << "";
    QTest::addRow("third") << "#2" << 2 << "";
    QTest::addRow("duplicate text, own value") << "#3" << 3 << "";
    QTest::addRow("leading zero") << "#03" << 3 << "";
    QTest::addRow("no digit") << "#x" << -1 << "hyperlink format error";
    QTest::addRow("no number sign") << "https://example.org" << -1 << "hyperlink format error";
    QTest::addRow("empty") << "" << -1 << "hyperlink format error";
    QTest::addRow("beyond the last crumb") << "#9" << -1 << "names no crumb";
    QTest::addRow("huge number") << "#99999999999999999999999" << -1 << "names no crumb";
    QTest::addRow("trailing letters") << "#1a" << -1 << "names no crumb";
}

void TestTrailtag::linkActivation()
{
    QFETCH(QString, link);
    QFETCH(int, crumb);
    QFETCH(QString, warning);
    // The text src stands at 1 and 3 with different values, so looking a crumb up by text would
    // fail the row for #3. The values differ in type, one being an invalid QVariant, and must come
    // back unchanged.
    const QStringList texts {"root", "src", "lib", "src"};
    const QVariantList values {QVariant(), QStringList {"a", "b"}, 3.5, QVariant::fromValue(QSize(4, 2))};
    QTrailtag label(texts, values);
    const QString html = label.text();
    QSignalSpy clicked(&label, &QTrailtag::crumbClicked);

    // This has to come before the signal is emitted. It also makes the warning compulsory: the
    // test fails if no message matches. Escaping turns the expected words into a plain substring
    // search.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    Q_EMIT label.linkActivated(link);
    QCOMPARE(label.text(), html);
    if (crumb < 0) {
        QCOMPARE(clicked.size(), 0);
        return;
    }
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().at(0).toString(), texts.at(crumb));
    QCOMPARE(clicked.first().at(1), values.at(crumb));
}

void TestTrailtag::textColor()
{
    QTrailtag label({QStringLiteral("a"), QStringLiteral("b")}, {1, 2});
    // The getter keeps the alpha of 0x80, but the HTML has the six digit form #123456 without it.
    label.setTextColor(QColor(0x12, 0x34, 0x56, 0x80));
    QCOMPARE(label.getTextColor(), QColor(0x12, 0x34, 0x56, 0x80));
    const QString expected
        = crumbLink(0, "a", "#123456") + separator("#123456") + crumbLink(1, "b", "#123456");
    QCOMPARE(label.text(), expected);

    // The same colour again still rebuilds the text.
    static_cast<QLabel &>(label).setText(QStringLiteral("changed behind its back"));
    label.setTextColor(label.getTextColor());
    QCOMPARE(label.text(), expected);

    // setProperty returns true only for a property declared with Q_PROPERTY. A style sheet's
    // qproperty-textColor depends on that declaration too.
    QVERIFY(label.setProperty("textColor", QColor(Qt::green)));
    QVERIFY(label.text().contains(QLatin1String("color:#00ff00;")));
}

void TestTrailtag::textColorFromTheApplicationStyleSheet()
{
    qApp->setStyleSheet(QStringLiteral("varnel--QTrailtag { qproperty-textColor: #4a4a52; }"));
    QTrailtag label({QStringLiteral("a"), QStringLiteral("b")}, {1, 2});
    // The label is never shown, so it is polished by hand; the sheet's colour is not applied
    // before that.
    label.ensurePolished();
    QCOMPARE(label.getTextColor(), QColor(QStringLiteral("#4a4a52")));
    QCOMPARE(label.text(),
             crumbLink(0, "a", "#4a4a52") + separator("#4a4a52") + crumbLink(1, "b", "#4a4a52"));
}

QTEST_MAIN(TestTrailtag)
#include "tst_trailtag.moc"
