#include "windows_install_script.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

QString veskPowerShellQuoted(const QString &value) {
    QString quoted;
    quoted.reserve(value.size() + 2);
    for (const QChar c : value) {
        // PowerShell ends a single-quoted string at any of these, not only at the ASCII quote.
        const bool quote = c == u'\'' || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B);
        quoted += quote ? QString(2, c) : QString(c);
    }
    return u"'"_s + quoted + u"'"_s;
}

QString veskApplyScript(const QString &dest, const QString &exe, qint64 pid, bool restart,
                        const QString &staging) {
    const QFileInfo destInfo(dest);
    // The same folders beside the installation that UpdateInstaller::tidy clears at the next start.
    const QString fresh = destInfo.absolutePath() + u"/."_s + destInfo.fileName() + u".vu-new"_s;
    const QString old = destInfo.absolutePath() + u"/."_s + destInfo.fileName() + u".vu-old"_s;
    QStringList lines{
        u"$staging = %1; $dest = %2; $exe = %3; $fresh = %4; $old = %5"_s.arg(
            veskPowerShellQuoted(staging), veskPowerShellQuoted(dest), veskPowerShellQuoted(exe),
            veskPowerShellQuoted(QDir::toNativeSeparators(fresh)),
            veskPowerShellQuoted(QDir::toNativeSeparators(old))),
        u"$work = Join-Path $staging 'unpacked'; $log = Join-Path $staging 'install.log'"_s,
        u"Wait-Process -Id %1 -Timeout 120 -ErrorAction SilentlyContinue"_s.arg(pid),
        u"Start-Sleep -Milliseconds 700"_s,
        u"try {"_s,
        u"  $src = Get-ChildItem -LiteralPath $work -Directory | Select-Object -First 1"_s,
        u"  if (-not $src) { throw 'empty update' }"_s,
        u"  foreach ($f in @($fresh, $old)) { if (Test-Path -LiteralPath $f) { Remove-Item -LiteralPath $f -Recurse -Force } }"_s,
        // The new build is made whole beside the old one before anything of the old one moves:
        // the installation with the archive's files over it.
        u"  Copy-Item -LiteralPath $dest -Destination $fresh -Recurse -Force"_s,
        u"  Get-ChildItem -LiteralPath $src.FullName | Copy-Item -Destination $fresh -Recurse -Force"_s,
        u"  Rename-Item -LiteralPath $dest -NewName (Split-Path -Leaf $old)"_s,
        u"  try { Rename-Item -LiteralPath $fresh -NewName (Split-Path -Leaf $dest) }"_s,
        u"  catch { Rename-Item -LiteralPath $old -NewName (Split-Path -Leaf $dest); throw }"_s,
        u"} catch {"_s,
        u"  Add-Content -LiteralPath $log -Value ((Get-Date).ToString() + ' ' + $_)"_s,
        u"}"_s,
        u"Remove-Item -LiteralPath $work -Recurse -Force -ErrorAction SilentlyContinue"_s,
        u"Remove-Item -LiteralPath (Join-Path $staging 'archive') -Force -ErrorAction SilentlyContinue"_s,
    };
    if (restart) {
        lines << u"Start-Process -FilePath $exe"_s;
    }
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}
