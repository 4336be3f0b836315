#pragma once
// TSP_Info: "Special Information", the table of contents of the loaded disc and its track
// count, length and CDDB identifier, read once when the dialog is created.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TMain;

class TSP_Info : public QDialog {
    Q_OBJECT

public:
    explicit TSP_Info(TMain* owner);
    ~TSP_Info() override;

    QLabel* Label3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;  // the table of contents
    QPlainTextEdit* Memo2 = nullptr;  // count, length, identifier
    QPushButton* Button1 = nullptr;

    void FormCreate();
    void Button1Click();

private:
    TMain* Owner;
};
