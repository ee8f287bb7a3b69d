#pragma once
// Base of the documents tests: a request closing of December 2024, an MDI
// area for the windows, templates found in the source tree and printing
// into a file.

#include "common/regras_test.h"
#include "harness/textos.h"

#include "common/janelas.h"
#include "common/estado/estado.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <memory>

namespace rqtest {

class DocumentosTeste : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        controle("202005", "202412");
        rq::Estado &e = rq::estado();
        e.DirExe_Requerimento = dir.path();
        e.ImpressoraArquivo = dir.path() + "/impresso.pdf";
        area = std::make_unique<QMdiArea>();
        area->resize(1200, 800);
        area->show();
        rq::defineAreaMdi(area.get());
    }
    void TearDown() override
    {
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rq::defineAreaMdi(nullptr);
        area.reset();
        RegrasTeste::TearDown();
    }
    int conta_(const QString &sql, const db::Binds &b = {}) { return req().scalar(sql, b).toInt(); }

    std::unique_ptr<QMdiArea> area;
};

} // namespace rqtest
