#pragma once

#include "app/ProgressDlg.h"

class TPrintJob;

// "Printing...": prints the pages of one run between the window's events, so that the window
// stays responsive and Cancel stops the run after the page being printed.
class TPrintProgressDlg : public TProgressDlg {
    Q_OBJECT
public:
    explicit TPrintProgressDlg(QWidget* parent = nullptr);

    // Shows the window modally while job prints its pages; false when the user cancelled.
    bool Run(TPrintJob& job);
};
