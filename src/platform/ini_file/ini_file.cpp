/*
 * Keeps an INI file in memory as a list of sections, each a list of lines in file order, with
 * comments and blank lines held beside the entries. The constructor parses the file once, and
 * reads search that list, not the disk. A change edits the list and then rewrites the whole file
 * from it through UpdateFile and ToText. Lines not changed go back with the text they were read
 * with; an entry set since is rebuilt from its key and value.
 */
#include "platform/ini_file/ini_file.h"

#include "platform/text/text.h"

#include <QFile>
#include <QSaveFile>

namespace {
// A value written between matching quotes is read without them, as the
// profile functions do.
QString unquote(const QString& value)
{
    // A lone quote is both first and last character, so without the length check it would be read
    // as empty text.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}
} // namespace

TIniFile::TIniFile(QString fileName) : fileName_(std::move(fileName))
{
    // A file that cannot be opened leaves the list empty: reads then give their defaults, and the
    // first write tries to create the file.
    QFile file(fileName_);
    if (file.open(QIODevice::ReadOnly))
        parse(DecodeTextFile(file.readAll()));
}

void TIniFile::parse(const QString& text)
{
    QString body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    // Text ending in a line break splits into one empty piece too many. It is dropped, or each
    // save would add a blank line, since ToText ends every line with a break.
    QStringList lines = body.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Added even when no such lines follow, so that sections_.last() below is valid from the first
    // line on.
    sections_.append(Section{});  // lines before the first header
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            sections_.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        // The first equals sign divides the line: "url=a=b" has the key "url" and the value "a=b".
        const int eq = line.indexOf(QLatin1Char('='));
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || eq < 0 || line.left(eq).trimmed().isEmpty()) {
            sections_.last().lines.append(Line{QString(), QString(), line});
            continue;
        }
        sections_.last().lines.append(Line{line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), line});
    }
}

const TIniFile::Section* TIniFile::findSection(const QString& name) const
{
    // Where a name occurs twice the first section wins, and the keys of a later one are not seen
    // by findLine.
    for (const Section& s : sections_)
        if (!s.name.isEmpty() && SameText(s.name, name.trimmed()))
            return &s;
    return nullptr;
}

TIniFile::Section* TIniFile::findSection(const QString& name)
{
    return const_cast<Section*>(static_cast<const TIniFile*>(this)->findSection(name));
}

const TIniFile::Line* TIniFile::findLine(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    for (const Line& l : s->lines)
        if (!l.key.isEmpty() && SameText(l.key, key.trimmed()))
            return &l;
    return nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Line* l = findLine(section, key);
    return l ? unquote(l->value) : defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return defaultValue;
    QString v = unquote(l->value).trimmed();
    bool ok = false;
    int result = 0;
    // "$1F" and "0x1F" both give 31. A bare "$" or a number too large for an int fails the
    // conversion and ends in the default.
    if (v.startsWith(QLatin1Char('$')))
        result = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        result = v.mid(2).toInt(&ok, 16);
    else
        result = v.toInt(&ok, 10);
    return ok ? result : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return defaultValue;
    const QString v = unquote(l->value).trimmed();
    if (SameText(v, QStringLiteral("true")))
        return true;
    if (SameText(v, QStringLiteral("false")))
        return false;
    // "2" is true. Text that is no number, such as "yes", comes back from ReadInteger as the 1 or
    // 0 passed in, which is the caller's default again.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // Line breaks would split the entry; they are written as blanks.
    QString clean = value;
    // The pair goes first, or a Windows line break would become two blanks.
    clean.replace(QLatin1String("\r\n"), QLatin1String(" "));
    clean.replace(QLatin1Char('\n'), QLatin1Char(' '));
    clean.replace(QLatin1Char('\r'), QLatin1Char(' '));
    Section* s = findSection(section);
    if (!s) {
        sections_.append(Section{section.trimmed(), {}});
        s = &sections_.last();
    }
    bool found = false;
    for (Line& l : s->lines) {
        if (!l.key.isEmpty() && SameText(l.key, key.trimmed())) {
            l.value = clean;
            // Without its raw text ToText builds the line anew; otherwise it would write the old
            // value back.
            l.raw.clear();
            found = true;
            break;
        }
    }
    if (!found) {
        // New keys go after the section's last entry, before trailing blank lines.
        int at = int(s->lines.size());
        // For "a=1", ";note" and a blank line, at goes from 3 to 2, so the new key stands below
        // the note and above the blank.
        while (at > 0 && s->lines.at(at - 1).key.isEmpty() && s->lines.at(at - 1).raw.trimmed().isEmpty())
            --at;
        s->lines.insert(at, Line{key.trimmed(), clean, QString()});
    }
    return UpdateFile();
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return findLine(section, key) != nullptr;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                out << l.key;
    return out;
}

QStringList TIniFile::ReadSections() const
{
    QStringList out;
    for (const Section& s : sections_)
        if (!s.name.isEmpty())
            out << s.name;
    return out;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                out << l.key + QLatin1Char('=') + unquote(l.value);
    return out;
}

bool TIniFile::EraseSection(const QString& section)
{
    bool removed = false;
    // Goes backwards so that a removal does not shift the sections still to be checked. Sections
    // that repeat the name go as well.
    for (int i = int(sections_.size()) - 1; i >= 0; --i) {
        if (!sections_.at(i).name.isEmpty() && SameText(sections_.at(i).name, section.trimmed())) {
            sections_.removeAt(i);
            removed = true;
        }
    }
    return removed ? UpdateFile() : true;
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = findSection(section);
    if (!s)
        return true;
    for (int i = 0; i < s->lines.size(); ++i) {
        if (!s->lines.at(i).key.isEmpty() && SameText(s->lines.at(i).key, key.trimmed())) {
            s->lines.removeAt(i);
            return UpdateFile();
        }
    }
    return true;
}

QString TIniFile::ToText() const
{
    QString out;
    for (const Section& s : sections_) {
        if (!s.name.isEmpty())
            out += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const Line& l : s.lines) {
            // The empty key is tested as well because a blank line has empty raw text too, and
            // would otherwise come out as "=".
            if (l.key.isEmpty() || !l.raw.isEmpty())
                out += l.raw;
            else
                out += l.key + QLatin1Char('=') + l.value;
            out += QLatin1Char('\n');
        }
    }
    return out;
}

bool TIniFile::UpdateFile()
{
    if (fileName_.isEmpty())
        return false;
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failed write needs no check here: commit then returns false and leaves the old file in
    // place.
    file.write(ToText().toUtf8());
    return file.commit();
}
