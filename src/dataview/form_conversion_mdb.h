#pragma once
// The conversion window TFormConversionMDB ("转换Access数据库(*.MDB)", global
// FormConversionMDB): the user chooses an Access file and the name of the
// new library; the conversion (dataview/access_conversion.h) builds it, and
// the new library is opened as the current one.
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class MainFrame;

class TFormConversionMDB : public QDialog {
    Q_OBJECT
public:
    explicit TFormConversionMDB(QWidget* owner = nullptr);
    ~TFormConversionMDB() override;

    QLabel* StaticText1 = nullptr;
    QLabel* Label1 = nullptr;            // "请选择需要转换的Access数据库："
    QLineEdit* Editdestination = nullptr;  // the Access file (read-only)
    QPushButton* ButtonSelectmdb = nullptr;  // "浏览"
    QPushButton* ButtonFindPath = nullptr;   // "开始生成信息库(qel文件)"
    QLabel* Label2 = nullptr;            // "新生成的信息库（qel）文件的路径及名称："
    QLineEdit* EditDbiPath = nullptr;    // the new library (read-only)
    QLabel* Label3 = nullptr;            // the working note
    QListWidget* ListBoxTableName = nullptr;  // the converted tables (hidden)

    void FormCreate() {}
    void FormShow() {}
    void FormClose() {}
    void ButtonSelectmdbClick();
    // Builds the new library and opens it. Raises a failed conversion to the
    // caller (the button reports it); the open library is then unchanged.
    void ButtonFindPathClick();
    // The conversion proper (errors raised to the caller); false when the
    // target exists (after the message), when nothing was converted.
    bool ConversionMDB(const QString& Source, const QString& Target);

private:
    MainFrame* mainForm() const;
};

extern TFormConversionMDB* FormConversionMDB;
