#pragma once

// The window "Manutenzione tabella IMU 2025": a thin view of TAliquoteImu. It shows the object's
// lists, panel and status, copies what the user types into it, filters the keys of the edits and
// reports which list holds the input focus and which row the user focused.

#include "imu/LibAliquoteImuForm.h"

#include <QDialog>
#include <array>

class QComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QStatusBar;
class QToolButton;
class QTreeWidget;

class TAliquoteImuForm : public QDialog, private TVistaAliquoteImu {
public:
    explicit TAliquoteImuForm(QWidget* Parent = nullptr);
    ~TAliquoteImuForm() override;

    TAliquoteImu& Oggetto() { return FOggetto; }
    QTreeWidget* Albero(TListaAliquoteImu Lista) const { return FAlberi[Lista]; }
    // The control of a panel's field: a QLineEdit, a QComboBox or a QCheckBox.
    QWidget* Controllo(TCampoAliquoteImu Campo) const { return FControlli[Campo]; }
    // The ribbon's button of that caption, nullptr when there is none.
    QToolButton* Pulsante(const QString& Didascalia) const;

protected:
    void showEvent(QShowEvent* Evento) override;
    bool eventFilter(QObject* Oggetto, QEvent* Evento) override;

private:
    void CreaBarra(class QVBoxLayout* Layout);
    void AdattaAltezzaBarra();
    QWidget* CreaPagina(TPaginaAliquoteImu Pagina);
    void MostraValore(TCampoAliquoteImu Campo);

    void ListaCambiata(TListaAliquoteImu Lista) override;
    void RigaCorrenteCambiata(TListaAliquoteImu Lista) override;
    void PannelloCambiato() override;
    void StatoCambiato() override;
    void FocusLista(TListaAliquoteImu Lista) override;
    void FocusCampo(TCampoAliquoteImu Campo) override;

    TAliquoteImu FOggetto;
    std::array<QTreeWidget*, 4> FAlberi{};
    std::array<QWidget*, caNumeroCampi> FControlli{};
    QLabel* FDidascaliaAzioni = nullptr;
    QLabel* FDidascaliaTrova = nullptr;
    QGroupBox* FPannello = nullptr;
    QStackedWidget* FPagine = nullptr;
    QStatusBar* FBarraStato = nullptr;
    QList<QToolButton*> FPulsanti;
    QScrollArea* FBarra = nullptr;
    // While the view copies the object's state into its widgets, their signals are not reported back.
    bool FAggiornando = false;
    bool FCaricato = false;
};

// Opens the rates editor on the municipality (it may be empty); false when the table is missing.
bool OpenAliquoteImuForm(const QString& CodiceComune);
