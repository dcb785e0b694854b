/*
 * Checks a label that shortens its text to its width: its defaults, the minimum width it derives
 * from a length in characters, its tool tip and its painting. For the painting, reference() builds
 * the expected image with Qt's own eliding and drawing, while render() takes what the label
 * paints; both start from a white image of the label's size, so they can be compared pixel by
 * pixel. Several tests go through QLabel on purpose, since the label keeps an alignment of its own
 * and its tool tip follows its own setText().
 */
#include "varnel/widgets/clipcaption.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/tooltip.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTest>

using namespace varnel;

namespace {

QImage render(QClipcaption &label)
{
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // With no render flags neither a window background nor children are drawn, so the white fill
    // shows wherever the label itself paints nothing.
    label.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// What the label should show: Qt's own eliding of the text at the width less the
// padding, drawn over the whole rectangle with the label's alignment alone.
QImage reference(const QClipcaption &label, Qt::Alignment alignment, QString *drawn)
{
    // The elided text also goes back through drawn, so the caller can check that a row really
    // shortens its text or keeps it.
    const QFontMetrics metrics(label.font());
    *drawn = metrics.elidedText(label.text(), label.elideMode(), label.width() - Q_PADDING_SMALL,
                                Qt::TextShowMnemonic);
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(label.font());
    painter.setPen(label.palette().color(QPalette::WindowText));
    // The flags hold the alignment without TextShowMnemonic, so an ampersand is painted as a
    // character and underlines nothing.
    painter.drawText(QRect(QPoint(0, 0), label.size()), alignment.toInt(), *drawn);
    return image;
}

int averageCharWidth(const QFont &font)
{
    return QFontMetrics(font).averageCharWidth();
}

} // namespace

class TestClipcaption : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void minimumWidth_data();
    void minimumWidth();
    void toolTipFollowsItsOwnSetText();
    void paintsTheElidedText_data();
    void paintsTheElidedText();
};

void TestClipcaption::defaults()
{
    QWidget parent;
    QClipcaption label(QStringLiteral("Hello"), &parent);
    QCOMPARE(label.parentWidget(), &parent);
    QCOMPARE(label.text(), QStringLiteral("Hello"));
    QCOMPARE(label.toolTip(), QStringLiteral("Hello"));
    QCOMPARE(label.length(), 10);
    QCOMPARE(label.elideMode(), Qt::ElideRight);
    QCOMPARE(label.alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    // The default length of 10 and 3 characters more.
    QCOMPARE(label.minimumWidth(), averageCharWidth(label.font()) * 13);

    // The label's own alignment is a field of its own.
    const Qt::Alignment qtAlignment = label.QLabel::alignment();
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(label.alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(label.QLabel::alignment(), qtAlignment);

    const QList<QToolTipFilter *> filters = label.findChildren<QToolTipFilter *>();
    QCOMPARE(filters.size(), 1);
    QCOMPARE(filters.first()->widget(), &label);
    parent.show();
    // Sent by hand, so no pointer has to rest on the label; the tip must be up as soon as
    // sendEvent() returns.
    QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), label.mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(&label, &event);
    QVERIFY(filters.first()->isToolTipVisible()); // installed
    QCOMPARE(filters.first()->toolTip()->text(), QStringLiteral("Hello"));

    QClipcaption empty;
    QVERIFY(empty.text().isEmpty());
    QVERIFY(empty.toolTip().isEmpty());
}

void TestClipcaption::minimumWidth_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("characters");
    // The minimum is length + 3 average characters, held at zero: 10 gives 13 and -3 gives 0,
    // while -20 would give -17 and gives 0 as well.
    QTest::addRow("ten") << 10 << 13;
    QTest::addRow("zero") << 0 << 3;
    QTest::addRow("minus three") << -3 << 0;
    QTest::addRow("below minus three") << -20 << 0;
    QTest::addRow("forty") << 40 << 43;
}

void TestClipcaption::minimumWidth()
{
    QFETCH(int, length);
    QFETCH(int, characters);
    QClipcaption label;
    label.setLength(length);
    // The length reads back as it was set, even -20: the bound at zero applies to the width, not
    // to the stored value.
    QCOMPARE(label.length(), length);
    QCOMPARE(label.minimumWidth(), averageCharWidth(label.font()) * characters);

    // A later font takes the minimum with it, as a label built in it has; a new text
    // leaves it alone.
    QFont big = label.font();
    big.setPixelSize(40);
    label.setFont(big);
    QCOMPARE(label.minimumWidth(), averageCharWidth(big) * characters);
    label.setText(QStringLiteral("a text of some length"));
    QCOMPARE(label.minimumWidth(), averageCharWidth(big) * characters);
}

void TestClipcaption::toolTipFollowsItsOwnSetText()
{
    QClipcaption label(QStringLiteral("first"));
    const int minimum = label.minimumWidth();
    label.setText(QStringLiteral("second & more"));
    QCOMPARE(label.text(), QStringLiteral("second & more"));
    QCOMPARE(label.toolTip(), QStringLiteral("second & more"));
    QCOMPARE(label.minimumWidth(), minimum);

    // A call by name looks the slot up in the meta-object, starting at the most derived class, so
    // it must find the label's setText() and not QLabel's.
    QVERIFY(QMetaObject::invokeMethod(&label, "setText", Q_ARG(QString, QStringLiteral("by slot"))));
    QCOMPARE(label.toolTip(), QStringLiteral("by slot"));

    // Through Qt's label the text changes and the tool tip stays.
    static_cast<QLabel &>(label).setText(QStringLiteral("by QLabel"));
    // QLabel::setText() isn't virtual, so a call through the base reference doesn't reach the
    // label's own and the tip keeps its last text.
    QCOMPARE(label.toolTip(), QStringLiteral("by slot"));

    label.setText(QString());
    QVERIFY(label.toolTip().isEmpty());
}

void TestClipcaption::paintsTheElidedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("shortened");
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::addRow("fits") << "short" << 200 << int(Qt::ElideRight) << left << false;
    QTest::addRow("elided at the end")
        << "a rather long text that cannot fit" << 90 << int(Qt::ElideRight) << left << true;
    QTest::addRow("elided in the middle")
        << "a rather long text that cannot fit" << 90 << int(Qt::ElideMiddle) << left << true;
    // Not shortened although it doesn't fit: ElideNone gives the text back whole.
    QTest::addRow("no eliding") << "a rather long text that cannot fit" << 90 << int(Qt::ElideNone) << left
                                << false;
    QTest::addRow("right aligned") << "short" << 200 << int(Qt::ElideRight) << right << false;
    QTest::addRow("bare ampersand") << "Save & close" << 200 << int(Qt::ElideRight) << left << false;
    QTest::addRow("empty") << "" << 100 << int(Qt::ElideRight) << left << false;
    // Less the padding this leaves -2 pixels for the text, which must still come out shortened.
    QTest::addRow("narrower than the padding")
        << "text" << Q_PADDING_SMALL - 2 << int(Qt::ElideRight) << left << true;
}

void TestClipcaption::paintsTheElidedText()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, mode);
    QFETCH(int, alignment);
    QFETCH(bool, shortened);
    QClipcaption label;
    label.setText(text);
    label.setElideMode(Qt::TextElideMode(mode));
    label.setAlignment(Qt::Alignment(alignment));
    // The minimum from the default length would hold resize() at 13 average characters, and the
    // narrow rows wouldn't get their width.
    label.setMinimumWidth(0);
    label.resize(width, 24);

    QString drawn;
    const QImage expected = reference(label, Qt::Alignment(alignment), &drawn);
    // Tests the row itself first: with a font in which the long text fitted into 90 pixels, the
    // painting below would prove nothing about eliding.
    QCOMPARE(drawn != text, shortened);
    QCOMPARE(drawn.contains(QChar(u'&')), text.contains(QChar(u'&')));
    QCOMPARE(render(label), expected);
    // The tip keeps the full text, also where the painted one is cut.
    QCOMPARE(label.toolTip(), text);

    if (text.isEmpty()) {
        QImage blank(label.size(), QImage::Format_ARGB32);
        blank.fill(Qt::white);
        // Agreement with the reference isn't enough for an empty text, as both could draw the same
        // mark; here the white fill must stay untouched.
        QCOMPARE(render(label), blank);
    }
}

QTEST_MAIN(TestClipcaption)
#include "tst_clipcaption.moc"
