// Blocks 6.0.19 and 6.0.20 of the accounts database: the meters customers
// name but the meter register lacks, registered once with what their codes
// say; the support program's logs folder.
#include "upgrade/etapas_contas_6018_apoio.h"

#include "common/estado/estado.h"

#include <QDir>
#include <QFileInfo>
#include <map>

namespace upgrade {

using namespace b6018;

namespace {

struct Medidor {
    QString codigo; // blanks removed
    int fabricante = 0;
    QString vazao, diametro;
    int digitos = 4;
};

// Flow and diameter by the class letter (the code's first character).
std::pair<QString, QString> vazaoDiametro(QChar classe)
{
    static const std::map<QChar, std::pair<QString, QString>> t{
        {'Y', {"1,5", "1/2"}}, {'A', {"03", "1/2"}}, {'B', {"2,5", "3/4"}}, {'C', {"3,5", "3/4"}},
        {'D', {"05", "1"}},    {'E', {"10", "1 1/2"}}, {'F', {"15", "2"}}};
    const auto it = t.find(classe);
    return it == t.end() ? std::pair<QString, QString>{"0", "-"} : it->second;
}

// Digits of the register: from the code's marks, else from the size of the
// first nine characters of the last reading (not a number: none, 4).
int digitosPeloCodigo(const QString &codigo, const QString &leitura)
{
    if (codigo.mid(3, 1) == "&")
        return 6;
    const QChar classe = codigo.isEmpty() ? QChar() : codigo[0].toUpper();
    if (classe == 'F')
        return 5;
    if (QString("XYABCDE").contains(classe) && !classe.isNull())
        return 4;
    const qint64 v = leitura.left(9).trimmed().toLongLong();
    int d = 4;
    for (qint64 limite = 10000; d < 9 && v >= limite; limite *= 10)
        ++d;
    return d;
}

// The customers' unregistered meters, compared without blanks and case.
QVector<Medidor> naoCadastrados(db::Connection &c)
{
    std::map<QString, int> fabricantes;
    for (const db::Row &f : c.query("SELECT Sigla, Cod_FabricanteHD FROM FabricanteHD ORDER BY Cod_FabricanteHD"))
        fabricantes.try_emplace(f.textAt(0).toUpper(), int(f.at(1).toLongLong()));
    const db::Rows r = c.query(
        "SELECT u.hidrometro, u.Leitura14 FROM USUARIO u WHERE REPLACE(COALESCE(u.hidrometro, ''), ' ', '') <> '' AND NOT EXISTS "
        "(SELECT 1 FROM HIDROMETRO h WHERE UPPER(REPLACE(h.Hidrometro, ' ', '')) = UPPER(REPLACE(u.hidrometro, ' ', ''))) "
        "ORDER BY u.cod_ligacao");
    QVector<Medidor> out;
    std::map<QString, int> porCodigo;
    for (const db::Row &l : r) {
        const QString bruto = l.textAt(0);
        Medidor m;
        m.codigo = QString(bruto).remove(' ');
        const auto [vazao, diametro] = vazaoDiametro(bruto[0].toUpper());
        m.vazao = vazao;
        m.diametro = diametro;
        const auto f = fabricantes.find(bruto.mid(3, 1).toUpper());
        m.fabricante = f == fabricantes.end() || bruto.size() < 4 ? 0 : f->second;
        m.digitos = digitosPeloCodigo(bruto, l.textAt(1));
        // One meter named by several customers: once, with the most digits.
        const auto [it, novo] = porCodigo.try_emplace(m.codigo.toUpper(), int(out.size()));
        if (novo)
            out << m;
        else
            out[it->second].digitos = std::max(out[it->second].digitos, m.digitos);
    }
    return out;
}

void incluiHidrometros(int &flag, int modo, const QString &banco)
{
    if (!le("CONTROLE_INDEX", 20).trimmed().isEmpty())
        return;
    QVector<Medidor> medidores;
    Corpo corpo;
    corpo.sondaAntes = [&] {
        medidores = naoCadastrados(cc());
        return medidores.isEmpty();
    };
    corpo.instrucoes << Instrucao{[&] {
        for (const Medidor &m : medidores)
            cc().exec("INSERT INTO HIDROMETRO (Hidrometro, Cod_FabricanteHD, Cod_NotaFiscalHD, Vazao, Diametro, QtdeDigitos) "
                      "VALUES (?, ?, 0, ?, ?, ?)",
                      {m.codigo, m.fabricante, m.vazao, m.diametro, m.digitos});
        grava("CONTROLE_INDEX", 20, "S");
    }, {}};
    executaPasso(passo("cc6019_IncluiHidrometrosNaoCadastrados", "6.0.19 ",
                       " - Adicionando Hidrômetros não cadastrado na tabela 'hidrometro'...",
                       "Erro na conversão de hidrometros(add tabela hidrometro)(Versão 6.0.19). "),
                 corpo, flag, modo, banco, cc());
}

// A folder that cannot be made is passed over without a word.
void criaDiretorioLogs(int &, int, const QString &banco)
{
    const QString pasta = QDir(rq::estado().DirExe_Contas).filePath("ProgSuporteVandrel/Logs");
    if (QFileInfo::exists(pasta))
        return;
    const Passo p = passo("cc6020_CriaDiretorioLogs", "6.0.20 ", " - Criando diretório de Logs (OS Online)", "");
    mostraStatus(textoStatus(p, banco));
    QDir().mkdir(pasta);
}

} // namespace

void etapasContas6019(QHash<QString, Etapa> &r)
{
    etapa(r, "cc6019_IncluiHidrometrosNaoCadastrados", incluiHidrometros);
    etapa(r, "cc6020_CriaDiretorioLogs", criaDiretorioLogs);
}

} // namespace upgrade
