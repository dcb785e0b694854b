#include "varnel/gui/theme.h"
#include "varnel/widgets/statetooltip.h"

#include <QSignalSpy>
#include <QTest>

using namespace varnel;

class TestStateToolTip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closeButtonHidesThePanel()
    {
        QWidget window;
        auto *tip = new QStateToolTip(QStringLiteral("Indexing"), QStringLiteral("3 of 9"), &window);
        window.show();
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->title(), QStringLiteral("Indexing"));
        tip->setContent(QStringLiteral("4 of 9"));
        QCOMPARE(tip->content(), QStringLiteral("4 of 9"));

        QSignalSpy closed(tip, &QStateToolTip::closed);
        QTest::mouseClick(tip->closeButton(), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!tip->isVisible());
        QCOMPARE(tip->closeButton()->metaObject()->className(), "varnel::CloseButton");
    }

    void drawsItsOwnPanelWithoutAStyleSheet()
    {
        QStateToolTip tip(QStringLiteral("Title"), QStringLiteral("Text"));
        tip.resize(tip.sizeHint());
        const QImage image = tip.grab().toImage();
        const QThemePalette palette = QTheme::instance()->palette();
        QCOMPARE(image.pixelColor(image.width() - 3, image.height() / 2),
                 QColor::fromString(palette.COLOR_BACKGROUND_3));
        QCOMPARE(image.pixelColor(image.width() / 2, 0), QColor::fromString(palette.COLOR_BACKGROUND_6));
    }
};

QTEST_MAIN(TestStateToolTip)
#include "tst_statetooltip.moc"
