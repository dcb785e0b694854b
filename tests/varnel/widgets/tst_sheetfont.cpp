// A widget that the library gives a style sheet of its own, and the widgets under it,
// take fonts as the same widgets without that sheet do, beside them in one window, or
// each a window of its own.

#include "themeswitch.h"

#include "varnel/widgets/sheetfont_p.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

using namespace varnel;

namespace {

// A container with a field, a field whose family the host set, a label whose size a
// sheet rule sets, and a nested container with a field of its own.
struct Tree
{
    explicit Tree(QWidget *parent, bool ownSheet)
    {
        root = new QWidget(parent);
        root->setObjectName(QStringLiteral("root"));
        field = new QLineEdit(root);
        familyField = new QLineEdit(root);
        QFont family;
        family.setFamily(QStringLiteral("serif"));
        familyField->setFont(family);
        ruled = new QLabel(QStringLiteral("ruled"), root);
        ruled->setObjectName(QStringLiteral("ruled"));
        nested = new QWidget(root);
        nestedField = new QLineEdit(nested);
        (new QVBoxLayout(nested))->addWidget(nestedField);
        auto *layout = new QVBoxLayout(root);
        for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(familyField),
                           static_cast<QWidget *>(ruled), nested})
            layout->addWidget(w);
        // The plain twin states the same rule for its label through a font of its own.
        const QString rule = QStringLiteral("#ruled { font-size: 20pt; }");
        if (ownSheet) {
            root->setStyleSheet(QStringLiteral("#root { background: white; } ") + rule);
            detail::followFontAsUnstyled(root);
        } else {
            QFont big;
            big.setPointSize(20);
            ruled->setFont(big);
        }
    }

    QList<QWidget *> widgets() const { return {root, field, familyField, ruled, nested, nestedField}; }

    QWidget *root;
    QLineEdit *field;
    QLineEdit *familyField;
    QLabel *ruled;
    QWidget *nested;
    QLineEdit *nestedField;
};

} // namespace

class TestSheetFont : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        _font = QApplication::font();
        _sheet = qApp->styleSheet();
    }

    void cleanup()
    {
        qApp->setStyleSheet(_sheet);
        QApplication::setFont(_font);
        QCoreApplication::sendPostedEvents();
    }

    void followsAsWithoutSheet_data()
    {
        QTest::addColumn<QString>("placing");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("applicationSheet");
        const QList<std::pair<const char *, QStringList>> placings = {
            {"inside", {"application font", "family", "smaller", "parent font", "reparented"}},
            {"alone", {"application font", "family", "smaller"}},
            {"window with a parent", {"application font", "family", "smaller", "parent font"}},
        };
        for (const auto &[placing, changes] : placings) {
            for (const bool sheet : {false, true}) {
                for (const QString &change : changes)
                    QTest::newRow(
                        qPrintable(QStringLiteral("%1, %2, %3")
                                       .arg(QLatin1String(placing), change,
                                            QLatin1String(sheet ? "application sheet" : "no sheet"))))
                        << QString::fromLatin1(placing) << change << sheet;
            }
        }
    }

    // Whatever way the font comes, every widget of the tree with its own sheet ends
    // with the font of its twin without one, a host's family and a sheet's size kept:
    // inside a window, as a window of its own, and as a window with a parent (a tool
    // bar floated), which takes the application's font and not its parent's.
    void followsAsWithoutSheet()
    {
        QFETCH(QString, placing);
        QFETCH(QString, change);
        QFETCH(bool, applicationSheet);
        QFont start = _font;
        start.setPointSize(9);
        QApplication::setFont(start);
        if (applicationSheet)
            qApp->setStyleSheet(::applicationSheet(false));

        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *styledHolder = new QWidget;
        auto *plainHolder = new QWidget;
        auto *elsewhere = new QWidget;
        for (QWidget *holder : {styledHolder, plainHolder, elsewhere}) {
            row->addWidget(holder);
            new QVBoxLayout(holder);
        }
        const bool alone = placing == QLatin1String("alone");
        const bool inside = placing == QLatin1String("inside");
        const Tree styled(alone ? nullptr : styledHolder, true);
        const Tree plain(alone ? nullptr : plainHolder, false);
        const auto deleteAlone = qScopeGuard([&] {
            if (alone) {
                delete styled.root;
                delete plain.root;
            }
        });
        if (inside) {
            styledHolder->layout()->addWidget(styled.root);
            plainHolder->layout()->addWidget(plain.root);
        } else if (!alone) {
            for (QWidget *root : {styled.root, plain.root})
                root->setWindowFlags(Qt::Tool);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (QWidget *root : {styled.root, plain.root}) {
            if (root->isWindow()) {
                root->show();
                QVERIFY(QTest::qWaitForWindowExposed(root));
            }
        }

        QFont changed = start;
        if (change == QLatin1String("family"))
            changed.setFamily(QStringLiteral("serif"));
        else if (change == QLatin1String("smaller"))
            changed.setPointSize(7);
        else
            changed.setPointSize(14);
        if (change == QLatin1String("parent font")) {
            styledHolder->setFont(changed);
            plainHolder->setFont(changed);
        } else if (change == QLatin1String("reparented")) {
            elsewhere->setFont(changed);
            for (QWidget *root : {styled.root, plain.root}) {
                root->setParent(elsewhere);
                elsewhere->layout()->addWidget(root);
                root->show();
            }
        } else {
            QApplication::setFont(changed);
            QCoreApplication::sendPostedEvents(); // Qt posts the application's font to the windows
            if (applicationSheet)
                qApp->setStyleSheet(::applicationSheet(false) + QStringLiteral(" "));
        }
        QCoreApplication::processEvents();

        // The change reached the twin, so that two stale trees do not pass: everywhere
        // but under an application sheet, where Qt hands a parent's font to no child,
        // and in a window, which takes no font of its parent's.
        const bool fromParent
            = change == QLatin1String("parent font") || change == QLatin1String("reparented");
        if (fromParent && !inside)
            QCOMPARE(plain.nestedField->font().toString(), start.toString());
        else if (!(applicationSheet && fromParent))
            QCOMPARE(plain.nestedField->font().toString(), changed.toString());
        const QList<QWidget *> ours = styled.widgets();
        const QList<QWidget *> theirs = plain.widgets();
        for (qsizetype i = 0; i < ours.size(); ++i)
            QCOMPARE(ours.at(i)->font().toString(), theirs.at(i)->font().toString());
        QCOMPARE(styled.familyField->font().family(), plain.familyField->font().family());
        QCOMPARE(styled.ruled->font().pointSize(), 20);
    }

private:
    QFont _font;
    QString _sheet;
};

QTEST_MAIN(TestSheetFont)
#include "tst_sheetfont.moc"
