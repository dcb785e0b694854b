/*
 * Checks that the plain-text features are one shared record with usable defaults, and that a host
 * can change its own features through a pointer it keeps. The first test compares addresses, the
 * second works on a copy.
 */
#include "varnel/widgets/scrivane/features.h"

#include <QTest>

using namespace varnel;

class TestFeatures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainText_isOneSharedRecord()
    {
        QVERIFY(PLAIN_TEXT_FEATURES);
        QCOMPARE(PLAIN_TEXT_FEATURES.get(), plainTextFeatures().get());
        const QLanguageFeatures &plain = *PLAIN_TEXT_FEATURES;
        QVERIFY(plain.comments.lineComment.isEmpty());
        QVERIFY(plain.onEnterRules.isEmpty());
        QVERIFY(plain.autoClosingPairs.contains(QAutoClosingPair {QStringLiteral("("), QStringLiteral(")")}));
        QVERIFY(plain.brackets.contains(std::pair {QStringLiteral("{"), QStringLiteral("}")}));
        QVERIFY(QRegularExpression(plain.wordPattern).isValid());
    }

    void hostKeptFeatures_changeThroughThePointer()
    {
        // Copies the record, so the changes below leave the shared plain-text one as it was.
        auto mine = std::make_shared<QLanguageFeatures>(*PLAIN_TEXT_FEATURES);
        // Shares the object, so it sees changes made later through the other pointer.
        const QLanguageFeaturesPtr held = mine;
        mine->comments.lineComment = QStringLiteral("#");
        mine->onEnterRules.append({QRegularExpression(QStringLiteral(":\\s*$")), {QStringLiteral("indent")}});
        QCOMPARE(held->comments.lineComment, QStringLiteral("#"));
        QCOMPARE(held->onEnterRules.size(), 1);
        QVERIFY(!(*held == *PLAIN_TEXT_FEATURES));
    }
};

QTEST_MAIN(TestFeatures)
#include "tst_features.moc"
