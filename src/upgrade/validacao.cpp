/*
 * Decides whether a database conversion to a given version left the tables as expected, and writes
 * the fixed-width conversion log. Valida_Conversao picks the check, either the whole model for the
 * current version or that version's entry in a table, and turns its answer or its exception into
 * one bool. Log lines are built by linhaLogConversao and appended by Grava_LogConversao. The clock
 * and a forced inconsistency are process-wide values that the teste functions replace.
 */
#include "upgrade/validacao.h"
#include "common/falha_arquivo.h"
#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "upgrade/passo.h"
#include "upgrade/verificacao.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <stdexcept>

namespace upgrade {

namespace {

std::function<QDateTime()> gRelogioLog;
std::pair<std::uint8_t, std::int16_t> gInconsistencia{0, 0};

// An empty gRelogioLog means the system clock, so setting an empty function brings it back.
QDateTime agoraLog() { return gRelogioLog ? gRelogioLog() : QDateTime::currentDateTime(); }

QString rotuloLog(std::uint8_t tipo)
{
    const bool vandrel = rq::estado().vSis == 0;
    if (tipo == 0)
        return vandrel ? QString("RUVADO V ERORIZA") : QString::fromUtf8("MOD FATURAMENTO E COBRANÇA");
    if (tipo == 1)
        return vandrel ? QString("REQUERIMENTOS") : QString("MOD REQUERIMENTOS");
    return {};
}

// A field of the line: trimmed, upper case, padded to its width; a longer
// text is an error of the writer, never cut.
QString campoLog(const QString &texto, int largura, const char *nome)
{
    // Trimming and upper-casing come before the length test, so the width is measured on the text
    // as it will be written.
    const QString t = texto.trimmed().toUpper();
    if (t.size() > largura)
        throw std::runtime_error(QString::fromUtf8("%1 com mais de %2 caracteres: %3").arg(nome).arg(largura).arg(t).toStdString());
    return rq::fixo::Ajusta(t, largura);
}

const Verificacao *procuraVerificacao(const QVector<Verificacao> &tabela, std::int16_t versao)
{
    for (const Verificacao &v : tabela)
        if (v.versao == versao)
            return &v;
    return nullptr;
}

void caixaErroValidacao(std::uint8_t tipo, std::int16_t versao, const std::exception &e)
{
    const QString texto = QString::fromUtf8("Erro na validação das tabelas da versão ") + (tipo == 1 ? "req " : "") +
                          textoVersao(versao) + ". \r" + numeroFalha(e) + " - " + rq::DescricaoFalha(e) + ". \r\r" +
                          "Entre em contato com a empresa Desenvolvedora";
    caixa::MsgBox(texto, caixa::Critico, "Controle de Bloqueio");
}

} // namespace

// 4000 gives "4.0.00" and 12345 gives "12.3.45", the spare 1 going in front. A short number keeps
// the dots: 50 gives " . .50".
QString textoVersao(std::int16_t versao)
{
    // Format(n, "@.@.@@"): the digits fill the placeholders from the right,
    // blanks where none are left; extra digits stay in front.
    const QString digitos = QString::number(versao);
    const QString mascara = "@.@.@@";
    QString out;
    int d = int(digitos.size()) - 1;
    for (int i = int(mascara.size()) - 1; i >= 0; --i) {
        if (mascara[i] != '@')
            out.prepend(mascara[i]);
        else
            out.prepend(d >= 0 ? digitos[d--] : QChar(' '));
    }
    return digitos.left(d + 1) + out;
}

QString caminhoLogConversao() { return QDir(rq::estado().DirExe_Vandrel).filePath("CONVERSAO_LOG.TMP"); }

QString linhaLogConversao(std::uint8_t tipo, std::int16_t versao, const QString &tabela, const QString &mensagem,
                          const QDateTime &momento)
{
    const QString bar = " | ";
    return momento.toString("dd/MM/yyyy") + " " + momento.toString("HH:mm:ss") + bar +
           campoLog(rotuloLog(tipo), 30, "Rótulo") + bar + textoVersao(versao) + bar + campoLog(tabela, 50, "Nome de tabela") + bar +
           mensagem.trimmed().toUpper();
}

void Grava_LogConversao(std::uint8_t tipo, std::int16_t versao, const QString &tabela, const QString &mensagem)
{
    // Encoding to one byte per character keeps the padded columns aligned in the file. The line
    // end is written out as \r\n because the file is opened without text translation.
    const QByteArray bytes = QStringEncoder("windows-1252").encode(linhaLogConversao(tipo, versao, tabela, mensagem, agoraLog()) + "\r\n");
    QFile f(caminhoLogConversao());
    // The flush belongs to the test: write() may only fill the buffer, and a full disk could
    // otherwise go unnoticed until the file closes.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() || !f.flush())
        throw std::runtime_error(
            rq::FalhaArquivo(f, rq::AcaoArquivo::Gravar, QString::fromUtf8("o registro de conversão")).toStdString());
}

bool Valida_Conversao(std::uint8_t tipo, std::int16_t versao)
{
    if (tipo != 0 && tipo != 1)
        return true;
    // A forced inconsistency answers before any check is looked up. Version 0 means none is set,
    // so the initial {0, 0} matches nothing.
    if (gInconsistencia.second != 0 && gInconsistencia == std::make_pair(tipo, versao)) {
        Grava_LogConversao(tipo, versao, "TESTE", QString::fromUtf8("inconsistência de teste"));
        return false;
    }
    // Dropping the dots makes the current version comparable: a text such as "4.0.00" becomes
    // 4000. On a match the model check is used even if the table also has an entry for that
    // version.
    const bool modelo = versao == std::int16_t(schema::kVersaoAtual.split('.').join("").toInt());
    const Verificacao *v = procuraVerificacao(tipo == 0 ? verificacoesContas() : verificacoesRequerim(), versao);
    // A version with nothing to check counts as valid. Past this point v is null only when modelo
    // is true, which is why *v can be read below.
    if (!v && !modelo)
        return true;
    bool erro = false;
    bool achou = false;
    try {
        achou = modelo ? verificaModelo(tipo, versao) : executaVerificacao(*v, tipo);
    } catch (const std::exception &e) {
        caixaErroValidacao(tipo, versao, e);
        erro = true;
        achou = false;
    }
    // True needs a check that ran to its end and found nothing. A finding and an exception both
    // give false, but the box above appears only for the exception.
    return !achou && !erro;
}

namespace teste {
void defineRelogioLog(std::function<QDateTime()> relogio) { gRelogioLog = std::move(relogio); }
void defineInconsistencia(std::uint8_t tipo, std::int16_t versao) { gInconsistencia = {tipo, versao}; }
} // namespace teste

} // namespace upgrade
