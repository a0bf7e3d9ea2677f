#pragma once
// Plain rules of the options window, the help menu and the tip of the day:
// the main caption after new options, the web and mail addresses the help
// menu may open, and the tip file with its wrapping index.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// The main window's caption for a new system title: the trimmed title,
// followed by the old caption's part from its first "(" to its end when the
// old caption holds one.
QString OptionsMainCaption(const QString& oldCaption, const QString& sysName);

// The address the help menu's web item opens for the configured text: an
// http or https URL with a host. A text without a scheme ("www.a.cn") is
// taken as http. Any other scheme, or a text that is no address, gives an
// invalid URL (the item is not offered).
QUrl HelpWebUrl(const QString& net);

// The mailto: URL of the help menu's mail item: the configured address (one
// "@", no blanks and none of the characters that would add headers or leave
// the address) with the percent-encoded subject. Invalid for anything else.
QUrl HelpMailUrl(const QString& email, const QString& subject);

// A menu caption that shows `text` literally ("&" doubled).
QString LiteralMenuText(const QString& text);

// The tips of "DayHint.txt": one per line (the file's encoding detected as
// for every text file); a final line break does not make an empty tip.
QStringList DayHintLines(const QByteArray& fileBytes);
// The first tip shown: a random line among all but the last (`random` any
// number; line 0 when there is only one line); -1 without lines.
int DayHintStartIndex(int count, quint32 random);
// The tip `delta` lines away from `index` (-1 or +1), wrapping at both ends.
int DayHintStep(int index, int delta, int count);
