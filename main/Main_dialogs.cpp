// The menu commands that open a dialog: each creates it, shows it modally and destroys it.
// A command whose dialog is not built yet does nothing.

#include "dialogs/Pref_u.h"
#include "main/Main_u.h"

void TMain::PlayList1Click() {}

void TMain::Contents1Click() {}

void TMain::SpecialInformation1Click() {}

void TMain::RetrievefromCDDB1Click() {}

void TMain::SubmittoCDDB1Click() {}

void TMain::Preferen1Click() {
    TPref pref(this);
    pref.exec();
}

void TMain::AboutOndrixClick() {}
