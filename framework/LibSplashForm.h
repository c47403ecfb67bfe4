#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The start-up splash window: program and version lines, the current step with its bar, a
// description and a footer (the connection result). At most one exists, reached through
// SplashForm.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* Parent = nullptr);

    QLabel* LabelPrg;
    QLabel* LabelBuild;
    QLabel* LabelCaption;
    QProgressBar* ProgressBar;
    QLabel* LabelDescr;
    QLabel* LabelFooter;
};

// The one splash window; nullptr when none is open.
extern TSplashForm* SplashForm;

// Creates and shows the splash window unless one exists, and repaints it.
void MostraSplash();
// Frees the splash window (nothing when none) and clears the reference.
void ChiudiSplash();
bool IsSplashFormActive();
// Without a splash window nothing happens; otherwise sets the step text and the bar.
void SetSplashProgress(const QString& Caption, int Position, int Max);
void SetSplashFormDescr(const QString& Testo);
void SetSplashFormFooter(const QString& Testo);

// The file-processing splash of the year-to-year transfer: its users fill the four labels and the
// bar; it only starts with the program title as caption and the labels cleared.
class TSplashTrasco : public QWidget {
    Q_OBJECT
public:
    explicit TSplashTrasco(QWidget* Parent = nullptr);

    QLabel* LabelCaption; // "Elaborazione dei file"
    QLabel* LMDLabel1;
    QLabel* LMDLabel2;
    QLabel* LMDLabel3;
    QLabel* LMDLabel4;
    QLabel* Label1; // the version line
    QProgressBar* ProgressBar1;
};
