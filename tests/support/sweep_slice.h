#pragma once
// A sweep that fails every statement, or kills a writer at every statement, in turn is long. ctest
// runs it in slices, each its own entry, so the slices spread over the cores and no entry comes near
// its time limit: ZEVPOS_SWEEP_SLICE="k/n" takes the steps numbered k, k+n, k+2n, ... Together the n
// slices take every step; without the variable one run takes them all.
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

class SweepSlice {
public:
    SweepSlice()
    {
        const QString text = qEnvironmentVariable("ZEVPOS_SWEEP_SLICE");
        if (text.isEmpty())
            return;
        bool kOk = false, nOk = false;
        const int k = text.section(u'/', 0, 0).toInt(&kOk);
        const int n = text.section(u'/', 1, 1).toInt(&nOk);
        if (!kOk || !nOk || n < 1 || k < 1 || k > n) {
            ADD_FAILURE() << "ZEVPOS_SWEEP_SLICE is not k/n: " << text.toStdString();
            return;
        }
        k_ = k;
        n_ = n;
    }
    // Steps are numbered from 1.
    bool takes(int step) const { return (step - 1) % n_ == k_ - 1; }
    bool whole() const { return n_ == 1; }

private:
    int k_ = 1;
    int n_ = 1;
};
