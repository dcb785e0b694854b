#pragma once

#include "varnel/global.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace varnel {

/// A pair that typing its opening text completes with its closing text.
struct QAutoClosingPair
{
    QString open;
    QString close;

    bool operator==(const QAutoClosingPair &other) const = default;
};

/// What smart Enter does to the new line's indentation when a rule matches: one of
/// "none", "indent", "outdent" and "indentOutdent". Kept as text, as the host gives
/// it; the editor refuses other values when the rule is used.
struct QOnEnterAction
{
    QString indent;

    bool operator==(const QOnEnterAction &other) const = default;
};

/// An on-enter rule: when beforeText matches the line's text before the caret
/// (anchored at its start), action shapes the new line.
struct QOnEnterRule
{
    QRegularExpression beforeText;
    QOnEnterAction action;

    bool operator==(const QOnEnterRule &other) const = default;
};

/// The comment tokens of a language; an empty lineComment means none.
struct QLanguageComments
{
    QString lineComment;

    bool operator==(const QLanguageComments &other) const = default;
};

/// The editing rules of one language, read by the code editor at every key.
///
/// The editor keeps the pointer it is given and never copies the record, so a host
/// that keeps a QLanguageFeatures of its own (a std::shared_ptr<QLanguageFeatures>)
/// can change it and the next key follows the change.
struct QLanguageFeatures
{
    /// Tried in order: typing open inserts open + close; typing close right before
    /// close of an empty pair steps over it.
    QList<QAutoClosingPair> autoClosingPairs;
    /// Characters before which an opening text is closed; empty stands for " \n\t".
    QString autoCloseBefore;
    /// (open, close): typing open over a selection wraps it.
    QList<std::pair<QString, QString>> surroundingPairs;
    /// (open, close): smart Enter indents after open and splits open|close.
    QList<std::pair<QString, QString>> brackets;
    QLanguageComments comments;
    /// Tried in order by smart Enter; the first rule that matches decides.
    QList<QOnEnterRule> onEnterRules;
    /// A regular expression matching one word, for completion.
    QString wordPattern;
    /// One-character texts after which completion is requested.
    QStringList autoCompletionTriggerCharacters;

    bool operator==(const QLanguageFeatures &other) const = default;
};

/// Features as the editor holds them: shared, read through the pointer.
using QLanguageFeaturesPtr = std::shared_ptr<const QLanguageFeatures>;

/// The features of plain text: bracket and quote pairs, no comments, no enter rules.
VARNEL_EXPORT const QLanguageFeaturesPtr &plainTextFeatures();

/// One object shared by every editor built with the default features.
inline const QLanguageFeaturesPtr &PLAIN_TEXT_FEATURES = plainTextFeatures();

} // namespace varnel
