#include "platform/components/data_views.h"

#include "platform/db/dataset.h"
#include "platform/dialogs/dialog_service.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::function<void(const QString&)>& errorHandler()
{
    static std::function<void(const QString&)> h;
    return h;
}

std::function<QString()>& pathBase()
{
    static std::function<QString()> b;
    return b;
}

QVariant prop(const TPersistent* c, const char* name)
{
    const TPropInfo* p = c->FindProp(QLatin1String(name));
    return p ? c->slotValue(p->Index) : QVariant();
}

bool boolProp(const TPersistent* c, const char* name) { return prop(c, name).toInt() != 0; }

QString textProp(const TPersistent* c, const char* name) { return prop(c, name).toString(); }

TDataSource* sourceOf(const TControl* c, const char* name = "DataSource")
{
    const TPropInfo* p = c->FindProp(QLatin1String(name));
    return p ? qobject_cast<TDataSource*>(c->slotReference(p->Index)) : nullptr;
}

QStringList itemsOf(const TControl* c)
{
    auto* items = SubObject<TStrings>(c, QStringLiteral("Items"));
    return items ? items->Lines() : QStringList();
}

void fireChange(TControl* c)
{
    if (c && c->Events().OnChange)
        c->Events().OnChange(c);
}

// Writes a text into a field; false (field unchanged) when it is no valid value.
bool writeText(TFieldDataLink* link, const QString& text, QString* error)
{
    TField* f = link->Field();
    if (!f)
        return true;
    try {
        if (text.isEmpty() && !IsTextFieldType(f->DataType()))
            f->Clear();
        else
            f->setAsString(text);
        return true;
    } catch (const Exception& e) {
        if (error)
            *error = e.message();
    }
    return false;
}

// ---------------------------------------------------------------- edit

class DBEditView : public QLineEdit, public TRunView {
public:
    DBEditView(TControl* c, QWidget* parent) : QLineEdit(parent), control_(c)
    {
        link_ = new TFieldDataLink(this);
        link_->OnDataChange = [this] { refresh(); };
        link_->OnStateChange = [this] { applyReadOnly(); };
        FollowControlBinding(c, link_, [this] { refresh(); }, {"MaxLength", "PasswordChar"});
        connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { edited(t); });
        connect(this, &QLineEdit::textChanged, this, [this] { fireChange(control_); });
        refresh();
    }

    bool CommitEdit() override
    {
        if (!modified_)
            return true;
        QString error;
        if (!link_->Edit() || writeText(link_, text(), &error)) {
            modified_ = false;
            return true;
        }
        ReportDataViewError(error);
        return false;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape && modified_) {
            modified_ = false;
            refresh();
            return;
        }
        const bool changes = !e->text().isEmpty() || e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace ||
                             e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut);
        if (changes && !isReadOnly() && !link_->Edit()) {
            applyReadOnly();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    void edited(const QString& t)
    {
        if (!link_->Edit()) {
            refresh();
            return;
        }
        modified_ = true;
        writing_ = true;
        if (writeText(link_, t, nullptr))
            modified_ = false;
        writing_ = false;
    }
    void applyReadOnly()
    {
        setReadOnly(boolProp(control_, "ReadOnly") || !link_->CanModify());
    }
    void refresh()
    {
        if (!control_)
            return;
        applyReadOnly();
        const int max = prop(control_, "MaxLength").toInt();
        setMaxLength(max > 0 ? max : 32767);
        setEchoMode(textProp(control_, "PasswordChar").isEmpty() ? Normal : Password);
        if (writing_)
            return;
        TField* f = link_->Field();
        const QString t = f ? f->AsString() : QString();
        if (t != text())
            setText(t);
        modified_ = false;
    }
    QPointer<TControl> control_;
    TFieldDataLink* link_;
    bool modified_ = false;
    bool writing_ = false;
};

// ---------------------------------------------------------------- memo

// Memos and rich edits: the text is written as it is typed. A rich edit that
// is not plain text is shown read-only here (its editor keeps the RTF).
class DBMemoView : public QPlainTextEdit {
public:
    DBMemoView(TControl* c, QWidget* parent) : QPlainTextEdit(parent), control_(c)
    {
        link_ = new TFieldDataLink(this);
        link_->OnDataChange = [this] { refresh(); };
        link_->OnStateChange = [this] { applyReadOnly(); };
        FollowControlBinding(c, link_, [this] { refresh(); }, {"WordWrap"});
        connect(this, &QPlainTextEdit::textChanged, this, [this] {
            if (loading_)
                return;
            if (!link_->Edit()) {
                refresh();
                return;
            }
            writing_ = true;
            writeText(link_, toPlainText(), nullptr);
            writing_ = false;
            fireChange(control_);
        });
        refresh();
    }

private:
    bool rich() const
    {
        return control_->InheritsFrom(QStringLiteral("TDBRichEdit")) && !boolProp(control_, "PlainText");
    }
    void applyReadOnly() { setReadOnly(boolProp(control_, "ReadOnly") || rich() || !link_->CanModify()); }
    void refresh()
    {
        if (!control_)
            return;
        applyReadOnly();
        setLineWrapMode(boolProp(control_, "WordWrap") ? WidgetWidth : NoWrap);
        if (writing_)
            return;
        TField* f = link_->Field();
        const QString t = f ? f->AsString() : QString();
        if (t != toPlainText()) {
            loading_ = true;
            setPlainText(t);
            loading_ = false;
        }
    }
    QPointer<TControl> control_;
    TFieldDataLink* link_;
    bool loading_ = false;
    bool writing_ = false;
};

// ---------------------------------------------------------------- text

class DBTextView : public QLabel {
public:
    DBTextView(TControl* c, QWidget* parent) : QLabel(parent), control_(c)
    {
        link_ = new TFieldDataLink(this);
        link_->OnDataChange = [this] { refresh(); };
        FollowControlBinding(c, link_, [this] { refresh(); }, {"Alignment", "WordWrap"});
        refresh();
    }

private:
    void refresh()
    {
        if (!control_)
            return;
        TField* f = link_->Field();
        setText(f ? f->AsString() : QString());
        const int a = prop(control_, "Alignment").toInt();
        setAlignment((a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        setWordWrap(boolProp(control_, "WordWrap"));
    }
    QPointer<TControl> control_;
    TFieldDataLink* link_;
};

// ---------------------------------------------------------------- check box

class DBCheckView : public QCheckBox {
public:
    DBCheckView(TControl* c, QWidget* parent) : QCheckBox(parent), control_(c)
    {
        link_ = new TFieldDataLink(this);
        link_->OnDataChange = [this] { refresh(); };
        FollowControlBinding(c, link_, [this] { refresh(); }, {"Caption", "ValueChecked", "ValueUnchecked"});
        connect(this, &QCheckBox::clicked, this, [this](bool on) { clickedTo(on); });
        refresh();
    }

private:
    void clickedTo(bool on)
    {
        TField* f = link_->Field();
        if (!f || boolProp(control_, "ReadOnly") || !link_->Edit()) {
            refresh();
            return;
        }
        if (f->DataType() == ftBoolean)
            f->setAsBoolean(on);
        else
            f->setAsString(textProp(control_, on ? "ValueChecked" : "ValueUnchecked"));
    }
    void refresh()
    {
        if (!control_)
            return;
        setText(textProp(control_, "Caption"));
        TField* f = link_->Field();
        bool on = false;
        if (f && !f->IsNull())
            on = f->DataType() == ftBoolean
                     ? f->AsBoolean()
                     : f->AsString().compare(textProp(control_, "ValueChecked"), Qt::CaseInsensitive) == 0;
        setChecked(on);
    }
    QPointer<TControl> control_;
    TFieldDataLink* link_;
};

// ---------------------------------------------------------------- combo boxes

class DBComboView : public QComboBox, public TRunView {
public:
    DBComboView(TControl* c, QWidget* parent) : QComboBox(parent), control_(c)
    {
        link_ = new TFieldDataLink(this);
        link_->OnDataChange = [this] { refresh(); };
        FollowControlBinding(c, link_, [this] { refresh(); }, {"Items", "Style"});
        refresh();
    }
    bool CommitEdit() override
    {
        if (!modified_)
            return true;
        QString error;
        if (!link_->Edit() || writeText(link_, currentText(), &error)) {
            modified_ = false;
            return true;
        }
        ReportDataViewError(error);
        return false;
    }

private:
    void edited(const QString& t)
    {
        if (updating_)
            return;
        if (boolProp(control_, "ReadOnly") || !link_->Edit()) {
            refresh();
            return;
        }
        modified_ = true;
        writing_ = true;
        if (writeText(link_, t, nullptr))
            modified_ = false;
        writing_ = false;
        fireChange(control_);
    }
    void refresh()
    {
        if (!control_ || writing_)
            return;
        updating_ = true;
        const bool editable = prop(control_, "Style").toInt() != 2;
        if (editable != isEditable()) {
            setEditable(editable);
            if (editable)
                connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { edited(t); });
        }
        if (!connected_) {
            connect(this, &QComboBox::textActivated, this, [this](const QString& t) { edited(t); });
            connected_ = true;
        }
        const QStringList items = itemsOf(control_);
        QStringList now;
        for (int i = 0; i < count(); ++i)
            now << itemText(i);
        if (now != items) {
            clear();
            addItems(items);
        }
        TField* f = link_->Field();
        const QString t = f ? f->AsString() : QString();
        if (editable)
            setEditText(t);
        else
            setCurrentIndex(findText(t));
        modified_ = false;
        updating_ = false;
    }
    QPointer<TControl> control_;
    TFieldDataLink* link_;
    bool modified_ = false;
    bool writing_ = false;
    bool updating_ = false;
    bool connected_ = false;
};

class DBLookupComboView : public QComboBox {
public:
    DBLookupComboView(TControl* c, QWidget* parent) : QComboBox(parent), control_(c)
    {
        link_ = new TFieldDataLink(this);
        list_ = new TFieldDataLink(this);
        link_->OnDataChange = [this] { refresh(); };
        list_->OnDataChange = [this] { refresh(); };
        FollowControlBinding(c, link_, [this] { refresh(); }, {"ListSource", "KeyField", "ListField"});
        connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { picked(i); });
        refresh();
    }

private:
    void picked(int i)
    {
        TField* f = link_->Field();
        if (!f || i < 0 || i >= keys_.size() || boolProp(control_, "ReadOnly") || !link_->Edit()) {
            refresh();
            return;
        }
        f->setAsVariant(keys_[i]);
        fireChange(control_);
    }
    void refresh()
    {
        if (!control_ || updating_)
            return;
        updating_ = true;
        list_->SetDataSource(sourceOf(control_, "ListSource"));
        keys_.clear();
        clear();
        TDataSet* ds = list_->DataSet();
        const QString listField = textProp(control_, "ListField").section(QLatin1Char(';'), 0, 0);
        TField* key = ds && ds->Active() ? ds->FindField(textProp(control_, "KeyField")) : nullptr;
        TField* shown = ds && ds->Active() ? ds->FindField(listField) : nullptr;
        if (key) {
            ds->fetchAll();  // the list shows every row
            for (int r = 0; r < ds->rowCount(); ++r) {
                keys_ << ds->valueAt(r, key->Index());
                addItem(ds->textAt(r, (shown ? shown : key)->Index()));
            }
        }
        TField* f = link_->Field();
        int at = -1;
        if (f && !f->IsNull())
            for (int i = 0; i < keys_.size(); ++i)
                if (keys_[i].toString() == f->AsString())
                    at = i;
        setCurrentIndex(at);
        updating_ = false;
    }
    QPointer<TControl> control_;
    TFieldDataLink* link_;
    TFieldDataLink* list_;
    QVariantList keys_;
    bool updating_ = false;
};

// ---------------------------------------------------------------- date picker

class DatePickerView : public QDateEdit {
public:
    DatePickerView(TControl* c, QWidget* parent) : QDateEdit(parent), control_(c)
    {
        setCalendarPopup(true);
        refresh();
        connect(c, &TPersistent::PropertyChanged, this, [this](const QString& path) {
            if (path == QLatin1String("Date"))
                refresh();
        });
        connect(this, &QDateEdit::dateChanged, this, [this](const QDate& d) {
            if (updating_ || !control_)
                return;
            SetPropValue(control_, QStringLiteral("Date"), DateToStored(d));
            fireChange(control_);
        });
        if (QCalendarWidget* cal = calendarWidget()) {
            connect(cal, &QCalendarWidget::clicked, this, [this] {
                if (control_ && control_->Events().OnCloseUp)
                    control_->Events().OnCloseUp(control_);
            });
            cal->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && control_ && control_->Events().OnDropDown)
            control_->Events().OnDropDown(control_);
        return QDateEdit::eventFilter(o, e);
    }

private:
    void refresh()
    {
        updating_ = true;
        const double stored = prop(control_, "Date").toDouble();
        setDate(stored > 0 ? StoredToDate(stored) : QDate::currentDate());
        updating_ = false;
    }
    QPointer<TControl> control_;
    bool updating_ = false;
};

// ---------------------------------------------------------------- path picture

class DBEditImageView : public QFrame {
public:
    DBEditImageView(TControl* c, QWidget* parent) : QFrame(parent), control_(c)
    {
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        picture_ = new QLabel(this);
        picture_->setAlignment(Qt::AlignCenter);
        lay->addWidget(picture_, 1);
        auto* bottom = new QWidget(this);
        auto* row = new QHBoxLayout(bottom);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        edit_ = new QLineEdit(bottom);
        button_ = new QPushButton(QStringLiteral("..."), bottom);
        QFont small = button_->font();
        small.setPointSize(6);
        button_->setFont(small);
        button_->setFixedWidth(20);
        button_->setEnabled(false);
        row->addWidget(edit_, 1);
        row->addWidget(button_);
        bottom->setFixedHeight(edit_->sizeHint().height() + 3);
        lay->addWidget(bottom);
        link_ = new TFieldDataLink(this);
        link_->OnDataChange = [this] { refresh(); };
        link_->OnStateChange = [this] { applyEnabled(); };
        FollowControlBinding(c, link_, [this] { refresh(); }, {"AutoSize"});
        connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (!link_->Edit()) {
                refresh();
                return;
            }
            writeText(link_, t, nullptr);
        });
        connect(edit_, &QLineEdit::textChanged, this, [this](const QString& t) { EditChange(t); });
        connect(button_, &QPushButton::clicked, this, [this] { ButtonClick(); });
        // The picture's double click is the control's.
        picture_->installEventFilter(this);
        refresh();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == picture_ && e->type() == QEvent::MouseButtonDblClick && control_ && control_->Events().OnDblClick)
            control_->Events().OnDblClick(control_);
        return QFrame::eventFilter(o, e);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QFrame::resizeEvent(e);
        showPicture();
    }

private:
    // The picture follows the path text; a path that names no regular file shows none.
    void EditChange(const QString& text)
    {
        image_ = QImage();
        const QString file = ResolvePicturePath(text);
        if (!file.isEmpty()) {
            QImageReader reader(file);
            image_ = reader.read();
            if (image_.isNull())
                ReportDataViewError(reader.errorString() + QStringLiteral(": ") + text);
        }
        picture_->setToolTip(text);
        if (control_)
            control_->SetCaption(QString());
        showPicture();
    }
    void showPicture()
    {
        if (image_.isNull()) {
            picture_->setPixmap(QPixmap());
            return;
        }
        const QSize room = picture_->size();
        const bool stretch = control_ && boolProp(control_, "AutoSize");
        picture_->setPixmap(QPixmap::fromImage(stretch ? image_.scaled(room) : image_));
    }
    void ButtonClick()
    {
        TField* f = link_->Field();
        if (!f)
            return;
        FileDialogRequest r;
        r.title = QStringLiteral("打开图像");
        r.filter = QStringLiteral("图像文件|*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.tiff;*.ico|所有文件|*.*");
        if (!Dialogs().openFile(r) || r.fileName.isEmpty())
            return;
        if (!link_->Edit())
            return;
        f->setAsString(QFileInfo(r.fileName).absoluteFilePath());
    }
    void applyEnabled()
    {
        const bool ro = boolProp(control_, "ReadOnly");
        edit_->setReadOnly(ro || !link_->CanModify());
        button_->setEnabled(!ro && link_->Field() && link_->CanModify());
    }
    void refresh()
    {
        if (!control_)
            return;
        applyEnabled();
        TField* f = link_->Field();
        const QString t = f ? f->AsString() : QString();
        if (t != edit_->text() || (image_.isNull() && !t.isEmpty()))
            edit_->setText(t);
        if (t.isEmpty())
            EditChange(t);
        showPicture();
    }
    QPointer<TControl> control_;
    TFieldDataLink* link_;
    QLabel* picture_;
    QLineEdit* edit_;
    QPushButton* button_;
    QImage image_;
};

}  // namespace

// ---------------------------------------------------------------- data link

TFieldDataLink::TFieldDataLink(QObject* parent) : QObject(parent) {}

void TFieldDataLink::SetDataSource(TDataSource* source)
{
    if (source_ == source)
        return;
    source_ = source;
    rebind();
}

void TFieldDataLink::SetFieldName(const QString& name)
{
    if (fieldName_ == name)
        return;
    fieldName_ = name;
    if (OnDataChange)
        OnDataChange();
}

TDataSet* TFieldDataLink::DataSet() const
{
    return source_ ? source_->DataSet() : nullptr;
}

TField* TFieldDataLink::Field() const
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || fieldName_.isEmpty())
        return nullptr;
    return ds->FindField(fieldName_);
}

bool TFieldDataLink::Editing() const
{
    TDataSet* ds = DataSet();
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

bool TFieldDataLink::CanModify() const
{
    TField* f = Field();
    return !ReadOnly && f && !f->ReadOnly && f->DataSet()->CanModify();
}

bool TFieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    if (Editing())
        return true;
    try {
        return source_->EditForControl();
    } catch (const Exception& e) {
        ReportDataViewError(e.message());
    }
    return false;
}

void TFieldDataLink::rebind()
{
    for (auto& c : connections_)
        disconnect(c);
    connections_.clear();
    if (source_) {
        connections_.push_back(connect(source_, &TDataSource::DataChange, this, [this](TField* f) {
            if ((!f || f == Field()) && OnDataChange)
                OnDataChange();
        }));
        connections_.push_back(connect(source_, &TDataSource::StateChange, this, [this] {
            if (OnStateChange)
                OnStateChange();
        }));
        connections_.push_back(connect(source_, &TDataSource::DataSetChanged, this, [this] {
            if (OnDataChange)
                OnDataChange();
        }));
    }
    if (OnDataChange)
        OnDataChange();
}

void FollowControlBinding(TControl* control, TFieldDataLink* link, std::function<void()> changed,
                          const QStringList& more)
{
    auto apply = [control, link] {
        link->ReadOnly = control->FindProp(QStringLiteral("ReadOnly")) && boolProp(control, "ReadOnly");
        link->SetDataSource(sourceOf(control));
        link->SetFieldName(textProp(control, "DataField"));
    };
    apply();
    QObject::connect(control, &TPersistent::PropertyChanged, link, [apply, changed, more](const QString& path) {
        const QString top = path.section(QLatin1Char('.'), 0, 0);
        if (top == QLatin1String("DataSource") || top == QLatin1String("DataField") || top == QLatin1String("ReadOnly")) {
            apply();
            changed();
        } else if (more.contains(top)) {
            changed();
        }
    });
}

void SetDataViewErrorHandler(std::function<void(const QString&)> handler)
{
    errorHandler() = std::move(handler);
}

void ReportDataViewError(const QString& message)
{
    if (errorHandler())
        errorHandler()(message);
    else
        ShowMessage(message);
}

void SetPicturePathBase(std::function<QString()> base)
{
    pathBase() = std::move(base);
}

QString ResolvePicturePath(const QString& path)
{
    QString p = path.trimmed();
    if (p.isEmpty())
        return {};
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(p)) {
        const QString base = pathBase() ? pathBase()() : QString();
        if (base.isEmpty())
            return {};
        p = QDir(base).filePath(p);
    }
    const QFileInfo info(p);
    return info.isFile() ? info.absoluteFilePath() : QString();
}

double DateToStored(const QDate& d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

QDate StoredToDate(double days)
{
    return QDate(1899, 12, 30).addDays(qint64(days));
}

// ---------------------------------------------------------------- picture box

TDBImageExView::TDBImageExView(TControl* control, QWidget* parent)
    : QWidget(parent), control_(control), picture_(NewPicture())
{
    setFocusPolicy(boolProp(control, "TabStop") ? Qt::StrongFocus : Qt::ClickFocus);
    link_ = new TFieldDataLink(this);
    link_->OnDataChange = [this] { dataChanged(); };
    connect(picture_.get(), &TPersistent::PropertyChanged, this, [this] { pictureChanged(); });
    FollowControlBinding(control, link_, [this] { update(); },
                         {"Center", "ShrinkToFit", "ZoomToFit", "Stretch", "BorderStyle", "Color"});
    dataChanged();
}

TDBImageExView::~TDBImageExView() = default;

bool TDBImageExView::flag(const char* name) const
{
    return control_ && boolProp(control_, name);
}

void TDBImageExView::dataChanged()
{
    if (writing_)
        return;
    inDataChange_ = true;
    picture_->Clear();
    loaded_ = false;
    inDataChange_ = false;
    if (!control_ || flag("AutoDisplay"))
        LoadPicture();
    update();
}

void TDBImageExView::LoadPicture()
{
    TField* f = link_->Field();
    if (loaded_ || (f && !f->IsBlob()))
        return;
    inDataChange_ = true;
    LoadPictureFromBlob(work_, picture_.get(), f, false, OnLoadCustomImage);
    inDataChange_ = false;
    loaded_ = true;
    update();
}

void TDBImageExView::pictureChanged()
{
    if (loaded_ && !inDataChange_)
        updateData();
    if (!inDataChange_)
        loaded_ = true;
    update();
}

// Writes the picture into the field in its own format; an empty picture clears
// the field. A failed write keeps the field's old picture.
void TDBImageExView::updateData()
{
    TField* f = link_->Field();
    if (!f || !link_->Editing())
        return;
    writing_ = true;
    try {
        if (picture_->IsEmpty())
            f->Clear();
        else
            f->setAsBytes(picture_->FileBytes());
    } catch (const Exception& e) {
        writing_ = false;
        ReportDataViewError(e.message());
        resetLink();
        return;
    }
    writing_ = false;
}

void TDBImageExView::resetLink()
{
    loaded_ = false;
    dataChanged();
    LoadPicture();
}

bool TDBImageExView::AssignPicture(const QString& className, const QByteArray& fileBytes)
{
    if (!link_->Edit())
        return false;
    loaded_ = true;
    SetPictureFile(picture_.get(), className, fileBytes);
    return true;
}

void TDBImageExView::CopyToClipboard()
{
    if (picture_->IsEmpty())
        return;
    auto* data = new QMimeData;
    if (picture_->GraphicClassName() == QLatin1String("TMetafile"))
        data->setData(QStringLiteral("image/x-wmf"), picture_->FileBytes());
    else
        data->setImageData(picture_->Image());
    QApplication::clipboard()->setMimeData(data);
}

void TDBImageExView::CutToClipboard()
{
    if (picture_->IsEmpty() || !link_->Edit())
        return;
    CopyToClipboard();
    loaded_ = true;
    picture_->Clear();
}

void TDBImageExView::PasteFromClipboard()
{
    if (!link_->Edit())
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    if (data->hasImage()) {
        QByteArray bmp;
        QBuffer buf(&bmp);
        buf.open(QIODevice::WriteOnly);
        qvariant_cast<QImage>(data->imageData()).save(&buf, "BMP");
        AssignPicture(QStringLiteral("TBitmap"), bmp);
    } else if (data->hasFormat(QStringLiteral("image/x-wmf"))) {
        AssignPicture(QStringLiteral("TMetafile"), data->data(QStringLiteral("image/x-wmf")));
    }
    update();
}

TRect TDBImageExView::DrawRect() const
{
    const int pw = picture_->Width(), ph = picture_->Height();
    const int cw = width(), ch = height();
    const bool shrink = flag("ShrinkToFit") || flag("Stretch");
    if ((shrink && (ph > ch || pw > cw)) || (flag("ZoomToFit") && (ph < ch || pw < cw)))
        return FitPictureRect({0, 0, cw, ch}, pw, ph);
    const int left = flag("Center") ? (cw - pw) / 2 : 0;
    const int top = flag("Center") ? (ch - ph) / 2 : 0;
    return {left, top, left + pw, top + ph};
}

void TDBImageExView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor bg = control_ ? ColorToQColor(prop(control_, "Color").toInt()) : QColor(Qt::white);
    if (!bg.isValid())
        bg = palette().color(QPalette::Base);
    p.fillRect(rect(), bg);
    if (loaded_) {
        const TRect r = DrawRect();
        const QRect target(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
        if (picture_->GraphicClassName() == QLatin1String("TMetafile")) {
            // Metafiles are kept, not drawn: a framed placeholder.
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(rect().adjusted(4, 4, -5, -5));
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("WMF"));
        } else if (!picture_->IsEmpty()) {
            p.drawImage(target, picture_->Image());
        }
    } else {
        TField* f = link_->Field();
        const QString label = f ? (f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel)
                                : (control_ ? control_->Name() : QString());
        p.setPen(palette().color(QPalette::Text));
        p.drawText(rect(), Qt::AlignCenter, QLatin1Char('(') + label + QLatin1Char(')'));
    }
    if (hasFocus()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TDBImageExView::keyPressEvent(QKeyEvent* e)
{
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const int k = e->key();
    if ((k == Qt::Key_Insert && mods == Qt::ShiftModifier) || (k == Qt::Key_V && mods == Qt::ControlModifier))
        PasteFromClipboard();
    else if ((k == Qt::Key_Insert && mods == Qt::ControlModifier) || (k == Qt::Key_C && mods == Qt::ControlModifier))
        CopyToClipboard();
    else if ((k == Qt::Key_Delete && mods == Qt::ShiftModifier) || (k == Qt::Key_X && mods == Qt::ControlModifier))
        CutToClipboard();
    else if (k == Qt::Key_Delete && mods == Qt::ControlModifier) {
        if (!picture_->IsEmpty() && link_->Edit()) {
            loaded_ = true;
            picture_->Clear();
        }
    } else if (k == Qt::Key_Return || k == Qt::Key_Enter)
        LoadPicture();
    else if (k == Qt::Key_Escape || (k == Qt::Key_Z && mods == Qt::ControlModifier))
        resetLink();
    else {
        QWidget::keyPressEvent(e);
        return;
    }
    update();
}

void TDBImageExView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(e);
}

void TDBImageExView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        LoadPicture();
    QWidget::mouseDoubleClickEvent(e);
}

void TDBImageExView::focusInEvent(QFocusEvent* e)
{
    update();
    QWidget::focusInEvent(e);
}

void TDBImageExView::focusOutEvent(QFocusEvent* e)
{
    update();
    QWidget::focusOutEvent(e);
}

void RegisterDataViews()
{
    RegisterRunViewFactory(QStringLiteral("TDBEdit"), [](TControl* c, QWidget* p) { return new DBEditView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBMemo"), [](TControl* c, QWidget* p) { return new DBMemoView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBRichEdit"), [](TControl* c, QWidget* p) { return new DBMemoView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBText"), [](TControl* c, QWidget* p) { return new DBTextView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBCheckBox"), [](TControl* c, QWidget* p) { return new DBCheckView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBComboBox"), [](TControl* c, QWidget* p) { return new DBComboView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBLookupComboBox"),
                           [](TControl* c, QWidget* p) { return new DBLookupComboView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDateTimePicker"),
                           [](TControl* c, QWidget* p) { return new DatePickerView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBImage"), [](TControl* c, QWidget* p) { return new TDBImageExView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBImageEx"),
                           [](TControl* c, QWidget* p) { return new TDBImageExView(c, p); });
    RegisterRunViewFactory(QStringLiteral("TDBEditImage"),
                           [](TControl* c, QWidget* p) { return new DBEditImageView(c, p); });
}
