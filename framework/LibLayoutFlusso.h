#pragma once

// A row of command groups that goes on to a new line where the window is too narrow for it, so
// that a window's bars never make it wider than a small screen.

#include <QLayout>
#include <QList>

class TLayoutFlusso : public QLayout {
public:
    explicit TLayoutFlusso(QWidget* Parent = nullptr);
    ~TLayoutFlusso() override;

    void addItem(QLayoutItem* Voce) override;
    int count() const override;
    QLayoutItem* itemAt(int Indice) const override;
    QLayoutItem* takeAt(int Indice) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int Larghezza) const override;
    void setGeometry(const QRect& Area) override;
    // All in one row when there is room.
    QSize sizeHint() const override;
    // As narrow as the widest item.
    QSize minimumSize() const override;

private:
    // Lays the items out in Area (or only measures them) and gives the height taken.
    int Disponi(const QRect& Area, bool SoloMisura) const;

    QList<QLayoutItem*> FVoci;
};
