#pragma once
// INI files as the system uses them ("Info.ini", connection files ".dcn",
// "OutApp.oap" is plain text and read elsewhere). Sections and keys are
// compared without regard to case, like the Windows profile functions; the
// file keeps its order, its comments and every section and key it does not
// know when it is written back.
//
// The file is read when the object is created. Every Write*/Erase*/Delete*
// writes the whole file at once (through a temporary file renamed over the
// old one), so a crash never leaves half a file. Files are written in UTF-8;
// a file that is not valid UTF-8 is read as GBK.
#include <QString>
#include <QStringList>

class TIniFile {
public:
    explicit TIniFile(QString fileName);

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal (optionally signed) or hexadecimal ("$1F", "0x1F"); anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // "0" is false, any other integer true; "True"/"False" (any case) are accepted too.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // Each returns false when the file could not be written (the value stays in memory).
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);  // "1" / "0"

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // Key names of a section in file order.
    QStringList ReadSection(const QString& section) const;
    // Section names in file order.
    QStringList ReadSections() const;
    // "key=value" lines of a section in file order.
    QStringList ReadSectionValues(const QString& section) const;
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);
    // Writes the file now (the Write* functions already do).
    bool UpdateFile();

    // The file as it would be written.
    QString ToText() const;

private:
    struct Line {
        QString key;    // empty for comments and blank lines
        QString value;
        QString raw;    // the line as read, for comments and blank lines
    };
    struct Section {
        QString name;   // empty for lines before the first section header
        QList<Line> lines;
    };
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    const Line* findLine(const QString& section, const QString& key) const;
    void parse(const QString& text);

    QString fileName_;
    QList<Section> sections_;
};
