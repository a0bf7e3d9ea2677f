#pragma once
// Persistent sub-objects with a stored layout of their own: string lists,
// pictures, collections and tree items; and the controls built on them.
#include "platform/components/components.h"

#include <QByteArray>
#include <QImage>
#include <memory>

class QPainter;
class TMetafileRender;

// A string list ("Lines", "Items", "Hints"); stored as the defined property
// "Strings" (a list of texts).
class TStrings : public TPersistent {
    Q_OBJECT
public:
    explicit TStrings(const TClassInfo* cls);
    int Count() const { return int(lines_.size()); }
    QString Strings(int i) const { return lines_.value(i); }
    const QStringList& Lines() const { return lines_; }
    void SetLines(const QStringList& lines);
    void Add(const QString& line);
    void Clear();
    // Lines joined with "\r\n" (a trailing line break after the last line, as
    // the class library's Text does); setting splits at CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString& text);
    int IndexOf(const QString& s) const;

    void WriteDefinedProperties(TValueWriter& writer, const QString& prefix) const override;
    bool ReadDefinedProperty(const QString& name, TValueReader& reader) override;
    bool GetDefinedValue(const QString& name, QVariant& value) const override;
    bool SetDefinedValue(const QString& name, const QVariant& value) override;
    void Assign(const TPersistent* source) override;

private:
    QStringList lines_;
};

// A picture: the class name of its graphic ("TBitmap", "TJPEGImage",
// "TMetafile", "TIcon"; empty = no picture) and the graphic's stored bytes
// (for TBitmap/TJPEGImage/TMetafile with their int32 length first, for TIcon
// the icon file). Stored as the defined property "Data".
class TPicture : public TPersistent {
    Q_OBJECT
public:
    explicit TPicture(const TClassInfo* cls);
    bool IsEmpty() const { return graphicClass_.isEmpty(); }
    QString GraphicClassName() const { return graphicClass_; }
    // Stored bytes of the graphic, after the class name.
    QByteArray GraphicData() const { return graphic_; }
    void SetGraphic(const QString& className, const QByteArray& storedBytes);
    // The file content of the picture (BMP, JPEG, metafile, icon), without
    // the stored length prefix.
    QByteArray FileBytes() const;
    // Loads a picture file's content; the class is chosen by content (BMP,
    // JPEG, icon, metafile; other formats readable by Qt are kept as a BMP).
    // Returns false (picture cleared) when the content is not a picture.
    bool LoadFromBytes(const QByteArray& fileBytes);
    void Clear();
    // Decoded picture (a metafile drawn at its own size); null for an empty
    // picture or one that cannot be decoded.
    QImage Image() const;
    int Width() const;
    int Height() const;
    // Whether the picture holds a graphic that can be drawn.
    bool CanDraw() const;
    // Draws the picture scaled into `target` (a metafile as vectors); a
    // graphic that cannot be decoded is drawn as a placeholder.
    void Draw(QPainter& painter, const QRectF& target) const;

    void WriteDefinedProperties(TValueWriter& writer, const QString& prefix) const override;
    bool ReadDefinedProperty(const QString& name, TValueReader& reader) override;
    bool GetDefinedValue(const QString& name, QVariant& value) const override;
    bool SetDefinedValue(const QString& name, const QVariant& value) override;
    void Assign(const TPersistent* source) override;

private:
    void decode() const;
    QString graphicClass_;
    QByteArray graphic_;
    mutable QImage cache_;
    mutable std::shared_ptr<TMetafileRender> metafile_;
    mutable bool cacheValid_ = false;
};

// An item of a collection (a grid column, a footer).
class TCollectionItem : public TPersistent {
    Q_OBJECT
public:
    explicit TCollectionItem(const TClassInfo* cls) : TPersistent(cls) {}
    class TCollection* Collection() const { return collection_; }
    int Index() const;

private:
    friend class TCollection;
    class TCollection* collection_ = nullptr;
};

// A collection of items of one class; stored after its own properties as
// the property itself with a vtCollection value.
class TCollection : public TPersistent {
    Q_OBJECT
public:
    explicit TCollection(const TClassInfo* cls);
    ~TCollection() override;
    int Count() const { return int(items_.size()); }
    TCollectionItem* Items(int i) const { return items_[size_t(i)].get(); }
    TCollectionItem* Add();
    void Delete(int i);
    void Clear();
    void Assign(const TPersistent* source) override;

private:
    std::vector<std::unique_ptr<TCollectionItem>> items_;
};

// One item of a tree view.
class TTreeNode {
public:
    QString Text;
    int ImageIndex = 0;
    int SelectedIndex = 0;
    int StateIndex = -1;
    int OverlayIndex = -1;
    qint32 Data = 0;
    // Shows an expand button even without child items (stored Count -1).
    bool HasChildren = false;

    TTreeNode* Parent() const { return parent_; }
    int Count() const { return int(children_.size()); }
    TTreeNode* Item(int i) const { return children_[size_t(i)].get(); }
    TTreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // Next node in depth-first order (child, sibling, parent's sibling, ...).
    TTreeNode* GetNext() const;
    int Index() const;
    int Level() const;
    class TTreeNodes* Owner() const { return owner_; }

private:
    friend class TTreeNodes;
    TTreeNode* parent_ = nullptr;
    class TTreeNodes* owner_ = nullptr;
    mutable int indexHint_ = 0; // last known position among the siblings
    std::vector<std::unique_ptr<TTreeNode>> children_;
};

// The items of a tree view; stored as the defined property "NodeData" (and
// the older "Data" when reading).
class TTreeNodes : public TPersistent {
    Q_OBJECT
public:
    explicit TTreeNodes(const TClassInfo* cls);
    ~TTreeNodes() override;
    // Every item, depth first.
    int Count() const { return count_; }
    TTreeNode* Item(int i) const;
    int TopCount() const { return int(top_.size()); }
    TTreeNode* TopItem(int i) const { return top_[size_t(i)].get(); }
    TTreeNode* GetFirstNode() const { return top_.empty() ? nullptr : top_.front().get(); }
    // Appends a top-level item (after the last sibling of `sibling` when given,
    // i.e. as the last item of the sibling's level).
    TTreeNode* Add(TTreeNode* sibling, const QString& text);
    TTreeNode* AddChild(TTreeNode* parent, const QString& text);
    TTreeNode* AddChildFirst(TTreeNode* parent, const QString& text);
    TTreeNode* Insert(TTreeNode* before, const QString& text);
    void Delete(TTreeNode* node);
    void Clear();
    // Batch changes: the change signal is sent once at EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    // Reports that item fields were edited directly (refreshes views).
    void NodesChanged();
    void Assign(const TPersistent* source) override;

    // Stored forms.
    QByteArray NodeDataBytes() const;
    // Replaces the items from a "NodeData" payload. A version other than 1
    // gives an empty tree. Throws EReadError "Stream read error" when the
    // payload ends early (items read so far stay).
    void ReadNodeData(const QByteArray& payload);
    // Replaces the items from the older "Data" payload (texts in GBK).
    void ReadLegacyData(const QByteArray& payload);

    void WriteDefinedProperties(TValueWriter& writer, const QString& prefix) const override;
    bool ReadDefinedProperty(const QString& name, TValueReader& reader) override;
    bool GetDefinedValue(const QString& name, QVariant& value) const override;
    bool SetDefinedValue(const QString& name, const QVariant& value) override;

signals:
    void NodesReset();
    // Sent before an item (with its children) is removed, and before Clear.
    void NodeDeleting(TTreeNode* node);
    void Cleared();

private:
    friend class TTreeNode;
    TTreeNode* attach(TTreeNode* parent, size_t pos, const QString& text);
    void notify();
    std::vector<std::unique_ptr<TTreeNode>> top_;
    int count_ = 0;
    int updating_ = 0;
    bool dirty_ = false;
    mutable std::vector<TTreeNode*> flat_;
    mutable bool flatValid_ = false;
};

// A tree view control; its Items are a TTreeNodes.
class TTreeView : public TControl {
    Q_OBJECT
public:
    TTreeView(const TClassInfo* cls, TComponent* owner);
    TTreeNodes* Items() const;
    TTreeNode* Selected() const { return selected_; }
    void SetSelected(TTreeNode* node) { selected_ = node; }
    std::vector<TComponent*> GetChildren(const TComponent*) const override { return {}; }

private:
    TTreeNode* selected_ = nullptr;
};

// The multi-record control grid: its row panel (first owned component, never
// stored) is the parent of the controls placed in it.
class TDBCtrlGrid : public TControl {
    Q_OBJECT
public:
    TDBCtrlGrid(const TClassInfo* cls, TComponent* owner);
    TControl* Panel() const { return panel_; }
    std::vector<TComponent*> GetChildren(const TComponent* root) const override;
    TComponent* GetChildParent() override { return panel_; }

private:
    TControl* panel_ = nullptr;
};

// Typed helper: the sub-object of a property ("Font", "Items", "Columns").
template <class T>
T* SubObject(const TPersistent* object, const QString& name)
{
    const TPropInfo* p = object->FindProp(name);
    if (!p || p->Kind != TPropKind::Object)
        return nullptr;
    return dynamic_cast<T*>(object->slotObject(p->Index));
}
