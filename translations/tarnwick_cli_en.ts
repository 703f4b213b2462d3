<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CliCommand</name>
    <message>
        <source>显示这个帮助</source>
        <translation>Show this help</translation>
    </message>
    <message>
        <source>不显示进度和结果摘要（错误仍然显示）</source>
        <translation>Show no progress or summary (errors are still shown)</translation>
    </message>
    <message>
        <source>标准输入</source>
        <translation>standard input</translation>
    </message>
    <message>
        <source>文件[%1]打开失败</source>
        <translation>Cannot open the file [%1]</translation>
    </message>
    <message>
        <source>文件[%1]不是代理数据列表文件</source>
        <translation>The file [%1] is not a proxy list file</translation>
    </message>
    <message>
        <source>用法：tarnwick-cli %1 [选项]%2</source>
        <translation>Usage: tarnwick-cli %1 [options]%2</translation>
    </message>
    <message>
        <source>
选项：
</source>
        <translation>
Options:
</translation>
    </message>
    <message>
        <source>
参数：
</source>
        <translation>
Arguments:
</translation>
    </message>
    <message>
        <source>%1（用法见 tarnwick-cli %2 --help）</source>
        <translation>%1 (see tarnwick-cli %2 --help)</translation>
    </message>
</context>
<context>
    <name>CliExportCommand</name>
    <message>
        <source>只导出一种代理：favourite（常用）、normal（一般）或 reserved（保留）</source>
        <translation>Export one kind of proxy only: favourite, normal or reserved</translation>
    </message>
    <message>
        <source>导出到 FlashGet 的代理列表</source>
        <translation>Export to FlashGet&apos;s proxy list</translation>
    </message>
    <message>
        <source>要写入的代理列表文件（- 为标准输出）</source>
        <translation>The proxy list file to write (- for standard output)</translation>
    </message>
    <message>
        <source>把保存的代理列表导出到列表文件或 FlashGet。</source>
        <translation>Export the stored proxy list to a list file or to FlashGet.</translation>
    </message>
    <message>
        <source>--flashget 不需要文件名</source>
        <translation>--flashget takes no file name</translation>
    </message>
    <message>
        <source>要给出一个文件名</source>
        <translation>Give one file name</translation>
    </message>
    <message>
        <source>未知的种类“%1”</source>
        <translation>Unknown kind &quot;%1&quot;</translation>
    </message>
    <message>
        <source>设置无法保存</source>
        <translation>The settings cannot be saved</translation>
    </message>
</context>
<context>
    <name>CliImportCommand</name>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>新加入的代理设为常用代理</source>
        <translation>Make the added proxies favourites</translation>
    </message>
    <message>
        <source>用导入的代理替换整个列表</source>
        <translation>Replace the whole list with the imported proxies</translation>
    </message>
    <message>
        <source>代理列表文件（- 为标准输入），或者要下载的代理列表地址（http://...）</source>
        <translation>A proxy list file (- for standard input), or the address of a proxy list to download (http://...)</translation>
    </message>
    <message>
        <source>把代理列表文件或下载的代理列表导入保存的列表。</source>
        <translation>Import a proxy list file or a downloaded proxy list into the stored list.</translation>
    </message>
    <message>
        <source>要给出一个文件或地址</source>
        <translation>Give one file or address</translation>
    </message>
    <message>
        <source>代理列表无法保存</source>
        <translation>The proxy list cannot be saved</translation>
    </message>
</context>
<context>
    <name>CliJudgeCommand</name>
    <message>
        <source>同时检查的代理数，1 到 %1（默认 30）</source>
        <translation>Proxies checked at once, 1 to %1 (default 30)</translation>
    </message>
    <message>
        <source>本机在外面看到的地址（例如路由器的公网地址），可以给出多个</source>
        <translation>This machine&apos;s address as seen from outside (a router&apos;s public address, say); may be given more than once</translation>
    </message>
    <message>
        <source>输出格式：text（默认）或 json</source>
        <translation>Output format: text (default) or json</translation>
    </message>
    <message>
        <source>回显请求头的检测页面（http://...）</source>
        <translation>The test page that echoes the request headers (http://...)</translation>
    </message>
    <message>
        <source>检查这个代理列表文件（- 为标准输入），而不是保存的列表</source>
        <translation>Check this proxy list file (- for standard input) instead of the stored list</translation>
    </message>
    <message>
        <source>通过每个 HTTP 代理访问检测页面，判断代理是透明（transparent）、匿名（anonymous）还是高匿（elite）。</source>
        <translation>Fetch the test page through every HTTP proxy and tell whether the proxy is transparent, anonymous or elite.</translation>
    </message>
    <message>
        <source>要给出检测页面的地址，最多再给一个文件</source>
        <translation>Give the address of the test page, and at most one file</translation>
    </message>
    <message>
        <source>检测页面的地址要以 http:// 开头</source>
        <translation>The address of the test page must start with http://</translation>
    </message>
    <message>
        <source>--threads 要在 1 到 %1 之间</source>
        <translation>--threads must be between 1 and %1</translation>
    </message>
    <message>
        <source>未知的输出格式“%1”</source>
        <translation>Unknown output format &quot;%1&quot;</translation>
    </message>
    <message>
        <source>列表中没有 HTTP 代理</source>
        <translation>The list holds no HTTP proxy</translation>
    </message>
    <message>
        <source>打开文件数的上限是 %1，这次只用 %2 个线程</source>
        <translation>The open file limit is %1: this run uses only %2 threads</translation>
    </message>
    <message>
        <source>检查无法开始</source>
        <translation>The check cannot start</translation>
    </message>
    <message>
        <source>检查已停止：%1 个代理检查完毕</source>
        <translation>Check stopped: %1 proxies checked</translation>
    </message>
</context>
<context>
    <name>CliListCommand</name>
    <message>
        <source>输出格式：table（默认）、csv 或 json</source>
        <translation>Output format: table (default), csv or json</translation>
    </message>
    <message>
        <source>列出保存的代理列表（地址、端口、类型、种类、验证状态、说明、验证结果）。</source>
        <translation>List the stored proxies (address, port, type, kind, state, description, result).</translation>
    </message>
    <message>
        <source>未知的输出格式“%1”</source>
        <translation>Unknown output format &quot;%1&quot;</translation>
    </message>
    <message>
        <source>多余的参数“%1”</source>
        <translation>Unexpected argument &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>CliOutput</name>
    <message>
        <source>保留</source>
        <translation>Reserved</translation>
    </message>
    <message>
        <source>常用</source>
        <translation>Favourite</translation>
    </message>
    <message>
        <source>一般</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>代理服务器地址</source>
        <translation>Proxy server</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>种类</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>验证状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>验证结果</source>
        <translation>Result</translation>
    </message>
</context>
<context>
    <name>CliProgram</name>
    <message>
        <source>用法：tarnwick-cli &lt;命令&gt; [选项]
塔恩维克的命令行程序：和塔恩维克使用同一个设置文件。

命令：
  list      列出保存的代理列表（--format table|csv|json）
  import    导入代理列表文件或下载代理列表：import FILE|URL [--favourite] [--replace]
  export    导出到列表文件：export FILE [--selected-kind favourite|normal|reserved]，或 export --flashget
  verify    验证代理：verify [FILE] [--threads N] [--site URL --expect TEXT]... [--favourites-only] [--format json|csv]
  switch    让桌面使用一个代理：switch PROXY
  off       让桌面不使用代理
  status    显示桌面正在使用的代理
  judge     判断 HTTP 代理的匿名程度：judge URL [FILE] [--threads N]


选项：
  -q, --quiet  不显示进度和结果摘要（错误仍然显示），也可以放在命令后面
  --version    显示版本

文件名 - 表示标准输入（export 为标准输出）。
每个命令都有 --help。退出码：0 完成，1 失败，2 用法错误。
塔恩维克运行时，命令行只读取设置，不修改代理列表和设置。
</source>
        <translation>Usage: tarnwick-cli &lt;command&gt; [options]
The command line of Tarnwick: it uses the same settings file as Tarnwick.

Commands:
  list      list the stored proxies (--format table|csv|json)
  import    import a proxy list file or download a proxy list: import FILE|URL [--favourite] [--replace]
  export    export to a list file: export FILE [--selected-kind favourite|normal|reserved], or export --flashget
  verify    verify the proxies: verify [FILE] [--threads N] [--site URL --expect TEXT]... [--favourites-only] [--format json|csv]
  switch    make the desktop use a proxy: switch PROXY
  off       make the desktop use no proxy
  status    show the proxy the desktop uses
  judge     tell how anonymous the HTTP proxies are: judge URL [FILE] [--threads N]


Options:
  -q, --quiet  show no progress or summary (errors are still shown); may also follow the command
  --version    show the version

A file name of - means standard input (standard output for export).
Every command has --help. Exit codes: 0 done, 1 failed, 2 bad usage.
While Tarnwick runs, the command line only reads the settings and changes neither the proxy list nor the settings.
</translation>
    </message>
    <message>
        <source>要给出一个命令（tarnwick-cli --help 列出所有命令）</source>
        <translation>Give a command (tarnwick-cli --help lists all commands)</translation>
    </message>
    <message>
        <source>未知的命令“%1”（tarnwick-cli --help 列出所有命令）</source>
        <translation>Unknown command &quot;%1&quot; (tarnwick-cli --help lists all commands)</translation>
    </message>
</context>
<context>
    <name>CliProxyCommand</name>
    <message>
        <source>让桌面使用这个代理（host:port[@类型]），并说明由哪里保存。</source>
        <translation>Make the desktop use this proxy (host:port[@type]) and say where it is kept.</translation>
    </message>
    <message>
        <source>让桌面不使用代理。</source>
        <translation>Make the desktop use no proxy.</translation>
    </message>
    <message>
        <source>显示桌面正在使用的代理和保存它的地方。</source>
        <translation>Show the proxy the desktop uses and where it is kept.</translation>
    </message>
    <message>
        <source>GNOME 的代理设置（GSettings）</source>
        <translation>GNOME&apos;s proxy settings (GSettings)</translation>
    </message>
    <message>
        <source>KDE 的代理设置（kioslaverc）</source>
        <translation>KDE&apos;s proxy settings (kioslaverc)</translation>
    </message>
    <message>
        <source>塔恩维克自己的设置文件</source>
        <translation>Tarnwick&apos;s own settings file</translation>
    </message>
    <message>
        <source>输出格式：text（默认）或 json</source>
        <translation>Output format: text (default) or json</translation>
    </message>
    <message>
        <source>代理，host:port[@类型]</source>
        <translation>The proxy, host:port[@type]</translation>
    </message>
    <message>
        <source>要给出一个代理</source>
        <translation>Give one proxy</translation>
    </message>
    <message>
        <source>多余的参数“%1”</source>
        <translation>Unexpected argument &quot;%1&quot;</translation>
    </message>
    <message>
        <source>未知的输出格式“%1”</source>
        <translation>Unknown output format &quot;%1&quot;</translation>
    </message>
    <message>
        <source>当前代理：%1</source>
        <translation>Current proxy: %1</translation>
    </message>
    <message>
        <source>不使用代理</source>
        <translation>No proxy</translation>
    </message>
    <message>
        <source>保存在：%1</source>
        <translation>Kept in: %1</translation>
    </message>
    <message>
        <source>设置无法保存</source>
        <translation>The settings cannot be saved</translation>
    </message>
    <message>
        <source>已设为不使用代理（%1）</source>
        <translation>Set to no proxy (%1)</translation>
    </message>
    <message>
        <source>已切换到 %1（%2）</source>
        <translation>Switched to %1 (%2)</translation>
    </message>
</context>
<context>
    <name>CliStandardStream</name>
    <message>
        <source>标准输入</source>
        <translation>standard input</translation>
    </message>
    <message>
        <source>标准输出</source>
        <translation>standard output</translation>
    </message>
    <message>
        <source>无法读取标准输入</source>
        <translation>Cannot read standard input</translation>
    </message>
    <message>
        <source>无法读取标准输入：临时文件写入失败</source>
        <translation>Cannot read standard input: the temporary file cannot be written</translation>
    </message>
    <message>
        <source>无法写入标准输出</source>
        <translation>Cannot write standard output</translation>
    </message>
</context>
<context>
    <name>CliStore</name>
    <message>
        <source>塔恩维克正在运行，设置由它保管</source>
        <translation>Tarnwick is running and keeps the settings</translation>
    </message>
    <message>
        <source>另一个 tarnwick-cli 命令正在修改代理列表或设置</source>
        <translation>Another tarnwick-cli command is changing the proxy list or the settings</translation>
    </message>
    <message>
        <source>：这个命令要修改代理列表或设置，</source>
        <translation>: this command changes the proxy list or the settings; </translation>
    </message>
    <message>
        <source>请等那个命令结束后再运行</source>
        <translation>run it again when that command has ended</translation>
    </message>
    <message>
        <source>请在塔恩维克中操作，或者先退出塔恩维克</source>
        <translation>do it in Tarnwick, or quit Tarnwick first</translation>
    </message>
    <message>
        <source>：这次只读取设置，结果不保存</source>
        <translation>: the settings are only read this time and the results are not saved</translation>
    </message>
</context>
<context>
    <name>CliVerifyCommand</name>
    <message>
        <source>已验证 %1/%2，验证中 %3，不可用 %4，用时 %5 秒</source>
        <translation>Verified %1/%2, verifying %3, unavailable %4, %5 s</translation>
    </message>
    <message>
        <source>打开文件数的上限是 %1（系统最多允许 %2），不够 %3 个验证线程使用（约需 %4）：这次只用 %5 个</source>
        <translation>The open file limit is %1 (the system allows up to %2), too few for %3 verify threads (about %4 needed): this run uses only %5</translation>
    </message>
    <message>
        <source>同时验证的代理数，1 到 %1（默认：验证设置中的线程数）</source>
        <translation>Proxies verified at once, 1 to %1 (default: the threads of the verify settings)</translation>
    </message>
    <message>
        <source>目的网站（http://、https:// 或 ftp://），可以给出多个；代替验证设置中的网站</source>
        <translation>A destination site (http://, https:// or ftp://); may be given more than once; replaces the sites of the verify settings</translation>
    </message>
    <message>
        <source>前一个目的网站的页面应包含的文字</source>
        <translation>Text the page of the preceding --site must contain</translation>
    </message>
    <message>
        <source>只验证常用代理（打勾的）</source>
        <translation>Verify the favourite (ticked) proxies only</translation>
    </message>
    <message>
        <source>输出格式：text（默认）、json 或 csv（验证完后输出整个列表）</source>
        <translation>Output format: text (default), json or csv (the whole list after the run)</translation>
    </message>
    <message>
        <source>验证完后把系统代理切换到最好的代理（只用于保存的列表）</source>
        <translation>Switch the desktop&apos;s proxy to the best proxy after the run (stored list only)</translation>
    </message>
    <message>
        <source>验证这个代理列表文件（- 为标准输入），而不是保存的列表</source>
        <translation>Verify this proxy list file (- for standard input) instead of the stored list</translation>
    </message>
    <message>
        <source>验证代理：访问目的网站，计时并检查页面内容。</source>
        <translation>Verify the proxies: fetch the destination sites, time them and check the pages.</translation>
    </message>
    <message>
        <source>最多给出一个文件</source>
        <translation>Give at most one file</translation>
    </message>
    <message>
        <source>--threads 要在 1 到 %1 之间</source>
        <translation>--threads must be between 1 and %1</translation>
    </message>
    <message>
        <source>每个 --site 都要有一个 --expect</source>
        <translation>Every --site needs an --expect</translation>
    </message>
    <message>
        <source>无法验证网站“%1”：目的网站要以 http://、https:// 或 ftp:// 起始</source>
        <translation>Cannot verify with the site &quot;%1&quot;: a destination site must start with http://, https:// or ftp://</translation>
    </message>
    <message>
        <source>未知的输出格式“%1”</source>
        <translation>Unknown output format &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--switch-best 只用于保存的列表，不能和文件一起使用</source>
        <translation>--switch-best is for the stored list only and cannot go with a file</translation>
    </message>
    <message>
        <source>列表中没有常用代理</source>
        <translation>The list holds no favourite proxy</translation>
    </message>
    <message>
        <source>列表中没有代理</source>
        <translation>The list holds no proxy</translation>
    </message>
    <message>
        <source>没有可用的目的网站</source>
        <translation>No destination site can be used</translation>
    </message>
    <message>
        <source>验证线程数是 0</source>
        <translation>The number of verify threads is 0</translation>
    </message>
    <message>
        <source>验证已停止：%1 个代理验证完毕</source>
        <translation>Verification stopped: %1 proxies verified</translation>
    </message>
    <message>
        <source>代理列表无法保存</source>
        <translation>The proxy list cannot be saved</translation>
    </message>
    <message>
        <source>没有代理通过验证</source>
        <translation>No proxy passed the verification</translation>
    </message>
    <message>
        <source>验证后列表的修改：删除 %1 个代理，%2 个代理设为常用，%3 个常用代理取消</source>
        <translation>Changes to the list after the run: %1 proxies deleted, %2 made favourites, %3 favourites unticked</translation>
    </message>
</context>
</TS>
