#pragma once
// Fixture of the closing-commit tests: the registers a closing needs and
// the boxes a clerk fills for one.

#include "baixa_teste.h"
#include "common/digitos.h"
#include "orders/closing/baixa_carga.h"
#include "orders/closing/baixa_fechamento.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

namespace rqtest {

class CommitBaixa : public BaixaTeste {
public:
    // A team of four, two impediments, three classifications, two services.
    void cadastros()
    {
        for (int m = 1; m <= 4; ++m) {
            insere(req(), "equipe", {{"cod_equipe", 1}, {"cod_membro", m}, {"cod_membro_exec", m},
                                     {"descricao", "EQUIPE UM"}, {"situacao", "A"}});
            insere(req(), "equipe_membro", {{"cod_membro", m}, {"nome", QString("MEMBRO %1").arg(m)}, {"situacao", "A"}});
        }
        insere(req(), "equipe", {{"cod_equipe", 2}, {"cod_membro", 9}, {"cod_membro_exec", 9},
                                 {"descricao", "EQUIPE DOIS"}, {"situacao", "A"}});
        for (int i : {5, 6})
            insere(req(), "impedimento", {{"CodImpedimento", i}, {"Descricao", QString("IMPEDIMENTO %1").arg(i)}, {"Tipo", 0}});
        for (int k : {1, 2, 3})
            insere(req(), "OS_CadClassif", {{"cod_classif", k}, {"cod_requerimento", 1}, {"Situacao", "A"},
                                            {"descricao", QString("CLASSIF %1").arg(k)}});
        for (int s : {10, 11})
            insere(req(), "Servico", {{"cod_servico", s}, {"nome_servico", QString("SERV %1").arg(s)}, {"tipo", "S"},
                                      {"vl_fixo", "10"}, {"converte_hora", s == 11 ? "S" : "N"}, {"perc_agua", "0"},
                                      {"perc_esgo", "0"}});
    }
    void seleciona(QListWidget *l, qint64 codigo, int largura = 3)
    {
        for (int i = 0; i < l->count(); ++i)
            if (rq::FrmOS_Baixa::codigoItem(l->item(i), largura) == codigo)
                l->item(i)->setSelected(true);
    }
    // Loads the order and fills what a clerk types for a closing.
    void preenche(int numOS, bool executada, int equipe = 1, QList<int> classifs = {1, 2})
    {
        buscaOS(rq::zeros(numOS, 6) + "2024" + "3");
        ASSERT_EQ(janela->vNumOS.left(6).toInt(), numOS);
        campos(executada, equipe, classifs);
    }
    // What a clerk fills for a closing of the order loaded.
    void campos(bool executada, int equipe = 1, QList<int> classifs = {1, 2})
    {
        janela->MskData_OS_Executado->setText("06/03/2024");
        janela->MskData_OS_Termino->setText("06/03/2024");
        janela->mskHoraInicio->setText("08:00");
        janela->mskHoraTermino->setText("10:00");
        janela->OptPorEquipe->setChecked(true);
        janela->OptPorEquipe_Click();
        janela->LstEquipeExec->clearSelection();
        seleciona(janela->LstEquipeExec, equipe);
        janela->LstOS_Classif->clearSelection();
        for (int k : classifs)
            seleciona(janela->LstOS_Classif, k, 2);
        janela->CmbDeferimento->setCurrentText(executada ? "SIM" : u8("NÃO"));
        janela->CmbDeferimento_Click();
        if (!executada) {
            janela->TxtObservacao->setText("SEM ACESSO");
            janela->Cmbimpedimentos->setCurrentIndex(0);
        }
    }
    // An inspection order of a request with one connection type and
    // `rejeitadas` inspections of that type already rejected.
    void vistorias(const char *emite, int sit, int rejeitadas)
    {
        basico({{"emite_vistoria", emite}}, {{"Situacao", sit}}, {{"natureza", "VISTORIA 01 AGUA"}});
        insere(req(), "Tipo_ligacao", {{"cod_tipo_ligacao", 1}, {"descricao", "AGUA"}, {"Situacao", "A"}, {"Tipo", "A"}});
        insere(req(), "Pedido_Ligacao_Tipo", {{"num_requerimento", 100}, {"data_ref_requerimento", kRef},
                                              {"cod_tipo_ligacao", 1}});
        for (int i = 0; i < rejeitadas; ++i)
            os(20 + i, 100, {{"natureza", "VISTORIA 0" + QString::number(i + 2) + " AGUA"}, {"situacao", "4"}});
    }
    // The order 12/2024-3 loaded as the window's load finds it.
    rq::EstadoBaixa carrega()
    {
        rq::EstadoBaixa e;
        rq::baixa::Abertura a;
        rq::baixa::LeParametrosAbertura(e, a);
        e.vNumOS = "000012" + QString::number(kAno) + "3";
        const rq::baixa::Checagem c = rq::baixa::ChecaOS(e);
        EXPECT_TRUE(c.recusa.vazio()) << c.recusa.texto.toStdString();
        rq::baixa::Aviso aviso;
        rq::baixa::PermissaoBaixa(e, aviso);
        return e;
    }
    // What a clerk fills for a closing executed by team 1.
    static rq::baixa::Fechamento valor(bool executada = true)
    {
        rq::baixa::Fechamento f;
        f.numOS = "000012" + QString::number(kAno) + "3";
        f.textoOS = "000012/2024-3";
        f.executada = executada;
        f.dataExecutado = f.dataTermino = {"06032024", "06/03/2024"};
        f.horaInicio = {"0800", "08:00"};
        f.horaTermino = {"1000", "10:00"};
        f.equipe = {1};
        f.classificacoes = {1, 2};
        rq::baixa::LinhaServico s;
        s.tipo = "S";
        s.codigo = 10;
        s.qtde = db::Dinheiro::deInteiro(1);
        s.valor = s.parcelado = db::Dinheiro::deInteiro(10);
        f.servicos = {s};
        if (!executada) {
            f.observacao = {"SEM ACESSO", "SEM ACESSO"};
            f.impedimento = 5;
        }
        return f;
    }
    // Order 12's two inspection questions, shown text first (their display
    // positions): two tick options and a caption-less tick slot, then a text option.
    void questoesVistoria()
    {
        insere(req(), "OS_CadVistoria", {{"cod_CadVistoria", 1}, {"Pergunta", "HA VAZAMENTO? "}, {"Resp01", "SIM"},
                                         {"Resp02", u8("NÃO")}, {"TipoResp01", 1}, {"TipoResp02", 1},
                                         {"TipoResp03", 1}});
        insere(req(), "OS_CadVistoria", {{"cod_CadVistoria", 2}, {"Pergunta", "MARCA DO REGISTRO"}, {"Resp01", "MARCA"},
                                         {"TipoResp01", 0}});
        for (int q : {1, 2})
            insere(req(), "OS_Adicional08", {{"num_os", 12}, {"ano_os", kAno}, {"cod_CadVistoria", q},
                                             {"OrdemExibicao", 3 - q}});
    }
    // Puts `valor` into the named box key by key, or as a load sets it
    // (past the box's own checks); nullptr when the window has no such box.
    QLineEdit *poeNaCaixa(const char *nome, const QString &valor, bool digitado)
    {
        auto *caixa = janela->findChild<QLineEdit *>(nome);
        if (!caixa)
            return nullptr;
        caixa->clear();
        if (digitado)
            QTest::keyClicks(caixa, valor);
        else
            caixa->setText(valor);
        return caixa;
    }
    int conta(db::Connection &c, const QString &sql, const db::Binds &b = {}) { return c.scalar(sql, b).toInt(); }
    int situacaoReq(int num = 100)
    {
        return req().scalar("SELECT Situacao FROM Requerimento WHERE num_requerimento = ?", {num}).toInt();
    }
    QString situacaoOS(int num = 12)
    {
        return req().scalar("SELECT situacao FROM OS WHERE num_os = ? AND ano_os = 2024", {num}).toString().trimmed();
    }
    QStringList criticas()
    {
        QStringList l;
        for (const db::Row &r : req().query("SELECT campo10 FROM " + janela->vTabelaTemporaria + " ORDER BY indice"))
            l << r.text("campo10");
        return l;
    }
};

} // namespace rqtest
