#pragma once
// A small source tree planted in a temporary folder, for the checks that
// read the sources: each case a file, its text, and whether the check
// should find it.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>

namespace rqtest {

struct CasoPlantado {
    const char *arquivo, *texto;
    bool achado;
};

// The layers' folders, each case's file below them, and the files the check
// should find, sorted.
class ArvorePlantada {
public:
    explicit ArvorePlantada(std::initializer_list<CasoPlantado> casos)
    {
        const QDir raiz(dir_.path());
        for (const char *p : {"platform/db", "schema", "common", "upgrade", "orders"})
            EXPECT_TRUE(raiz.mkpath(p));
        for (const CasoPlantado &c : casos) {
            QFile f(raiz.filePath(c.arquivo));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << c.arquivo;
            f.write(c.texto);
            if (c.achado)
                esperadas_ << QString(c.arquivo);
        }
        esperadas_.sort();
    }
    QString raiz() const { return dir_.path(); }
    const QStringList &esperadas() const { return esperadas_; }

private:
    QTemporaryDir dir_;
    QStringList esperadas_;
};

} // namespace rqtest
