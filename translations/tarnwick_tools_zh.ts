<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CountryCsvReader</name>
    <message>
        <source>expected start,end,country</source>
        <translation>应为 start,end,country</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no two-letter country code</source>
        <translation>“%1”不是两个字母的国家代码</translation>
    </message>
    <message>
        <source>the range mixes an IPv4 and an IPv6 address</source>
        <translation>范围混用了 IPv4 和 IPv6 地址</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no IP address</source>
        <translation>“%1”不是 IP 地址</translation>
    </message>
    <message>
        <source>the range ends before it starts</source>
        <translation>范围的结束地址在开始地址之前</translation>
    </message>
    <message>
        <source>the range lies before the one on line %1 (the rows must be in address order)</source>
        <translation>范围在第 %1 行的范围之前（各行必须按地址顺序排列）</translation>
    </message>
    <message>
        <source>the range overlaps the one on line %1</source>
        <translation>范围与第 %1 行的范围重叠</translation>
    </message>
</context>
<context>
    <name>ListCheck</name>
    <message>
        <source>cannot be reached (connection, name or address)</source>
        <translation>无法访问（连接、域名或地址）</translation>
    </message>
    <message>
        <source>no temporary file could be written</source>
        <translation>无法写入临时文件</translation>
    </message>
    <message>
        <source>the transfer broke off</source>
        <translation>传输中断</translation>
    </message>
    <message>
        <source>the server answered with an HTTP error status (400 or above)</source>
        <translation>服务器返回 HTTP 错误状态（400 或以上）</translation>
    </message>
    <message>
        <source>no network session could be set up</source>
        <translation>无法建立网络会话</translation>
    </message>
    <message>
        <source>not complete within the time limit (%1 s), %2 bytes</source>
        <translation>未在时限（%1 秒）内完成，%2 字节</translation>
    </message>
    <message>
        <source>reached, %1 bytes</source>
        <translation>可以访问，%1 字节</translation>
    </message>
    <message>
        <source>NOT plain text (a web page or binary data)</source>
        <translation>不是纯文本（网页或二进制数据）</translation>
    </message>
    <message>
        <source>plain text</source>
        <translation>纯文本</translation>
    </message>
    <message>
        <source>%1 of %2 data lines are proxy lines</source>
        <translation>%2 行数据中有 %1 行是代理</translation>
    </message>
    <message>
        <source>%1 proxies imported</source>
        <translation>导入 %1 个代理</translation>
    </message>
    <message>
        <source>the importer REJECTS it (its first data line does not begin with a digit)</source>
        <translation>导入时会被拒绝（第一行数据不以数字开头）</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
</context>
<context>
    <name>MmdbCountryReader</name>
    <message>
        <source>the search tree is damaged (it goes deeper than an address, or walks more nodes than it holds)</source>
        <translation>搜索树已损坏（深度超过地址长度，或经过的节点多于树中的节点）</translation>
    </message>
    <message>
        <source>the search tree is damaged (a record points outside the file)</source>
        <translation>搜索树已损坏（有记录指向文件之外）</translation>
    </message>
    <message>
        <source>the search tree is damaged: %1</source>
        <translation>搜索树已损坏：%1</translation>
    </message>
    <message>
        <source>a record is damaged: %1</source>
        <translation>记录已损坏：%1</translation>
    </message>
    <message>
        <source>%1 is no MaxMind DB database, or a damaged or truncated one (%2)</source>
        <translation>%1 不是 MaxMind DB 数据库，或者已损坏、不完整（%2）</translation>
    </message>
    <message>
        <source>cannot read %1 (%2)</source>
        <translation>无法读取 %1（%2）</translation>
    </message>
    <message>
        <source>a tree of IP version %1</source>
        <translation>IP 版本 %1 的搜索树</translation>
    </message>
    <message>
        <source>%1 holds no country for any IPv4 address (a database of %2?)</source>
        <translation>%1 中没有任何 IPv4 地址的国家（可能是%2数据库？）</translation>
    </message>
    <message>
        <source>another kind</source>
        <translation>其他类型的</translation>
    </message>
</context>
<context>
    <name>SiteCheck</name>
    <message>
        <source>no answer within the time limit (%1 s)</source>
        <translation>时限（%1 秒）内没有应答</translation>
    </message>
    <message>
        <source>cannot connect: %1</source>
        <translation>无法连接：%1</translation>
    </message>
    <message>
        <source>the FTP login was refused</source>
        <translation>FTP 登录被拒绝</translation>
    </message>
    <message>
        <source>the certificate is not trusted: %1</source>
        <translation>证书不受信任：%1</translation>
    </message>
    <message>
        <source>the address cannot be used: %1</source>
        <translation>地址无法使用：%1</translation>
    </message>
    <message>
        <source>no network session could be set up</source>
        <translation>无法建立网络会话</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>失败：%1</translation>
    </message>
    <message>
        <source>not a site a probe can fetch (only http://, https:// and ftp:// addresses are probed)</source>
        <translation>验证无法访问这个网站（只验证 http://、https:// 和 ftp:// 地址）</translation>
    </message>
    <message>
        <source>FTP login accepted, %1</source>
        <translation>FTP 登录成功，%1</translation>
    </message>
    <message>
        <source>redirect followed to %1</source>
        <translation>已跟随重定向到 %1</translation>
    </message>
    <message>
        <source>status %1</source>
        <translation>状态 %1</translation>
    </message>
    <message>
        <source>redirect to %1 is not followed by a probe</source>
        <translation>验证不跟随重定向到 %1</translation>
    </message>
    <message>
        <source>verify string found</source>
        <translation>找到验证字符串</translation>
    </message>
    <message>
        <source>verify string NOT found</source>
        <translation>没有找到验证字符串</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 字节</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
</context>
<context>
    <name>tarnwick-mklocation</name>
    <message>
        <source>warning: %1</source>
        <translation>警告：%1</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>%1 is compressed with gzip: unpack it first (%2)</source>
        <translation>%1 是 gzip 压缩文件：请先解压（%2）</translation>
    </message>
    <message>
        <source>
(English names stand in for missing Chinese ones)</source>
        <translation>
（缺少中文名称的国家使用英文名称）</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is cut to the region field</source>
        <translation>“%1”被截短为地区字段的长度</translation>
    </message>
    <message>
        <source>%1 holds no IPv4 rows</source>
        <translation>%1 中没有 IPv4 行</translation>
    </message>
    <message>
        <source>%1 IPv4 rows read, %2 IPv6 rows skipped (the location file holds IPv4 ranges only)</source>
        <translation>读取 %1 行 IPv4，跳过 %2 行 IPv6（位置文件只包含 IPv4 范围）</translation>
    </message>
    <message>
        <source>%1 IPv4 country ranges read from a %2 database</source>
        <translation>从 %2 数据库读取 %1 个 IPv4 国家范围</translation>
    </message>
    <message>
        <source>cannot open the country database %1</source>
        <translation>无法打开国家数据库 %1</translation>
    </message>
    <message>
        <source>%1 is no IPv4 country database</source>
        <translation>%1 不是 IPv4 国家数据库</translation>
    </message>
    <message>
        <source>%1 is damaged (a block of prefix length %2)</source>
        <translation>%1 已损坏（有前缀长度为 %2 的地址块）</translation>
    </message>
    <message>
        <source>Usage: tarnwick-mklocation RANGES.csv OUTPUT
  or:  tarnwick-mklocation --country-csv COUNTRIES.csv OUTPUT
  or:  tarnwick-mklocation --mmdb COUNTRIES.mmdb OUTPUT
  or:  tarnwick-mklocation --geoip [GeoIP.dat] OUTPUT
</source>
        <translation>用法：tarnwick-mklocation RANGES.csv OUTPUT
  或：tarnwick-mklocation --country-csv COUNTRIES.csv OUTPUT
  或：tarnwick-mklocation --mmdb COUNTRIES.mmdb OUTPUT
  或：tarnwick-mklocation --geoip [GeoIP.dat] OUTPUT
</translation>
    </message>
    <message>
        <source>Make the IP location file of Tarnwick (wry.dll), which gives each proxy the place of its
IPv4 address.

Sources:
  RANGES.csv           one &quot;start,end,region,area&quot; line per range: UTF-8, dotted IPv4
                       addresses, the end inclusive; &quot;#&quot; starts a comment line
  --country-csv FILE   a &quot;start,end,country&quot; list with two-letter country codes, the
                       shape of DB-IP&apos;s free IP-to-Country Lite CSV; its IPv6 rows are
                       checked and skipped (the location file holds IPv4 ranges only);
                       the rows must be in address order; ZZ marks unknown space
  --mmdb FILE          a MaxMind DB country database, such as DB-IP&apos;s IP-to-Country Lite
                       or GeoLite2-Country, read through libmaxminddb: each range gets
                       the country of its record, else its registered country
  --geoip [FILE]       the legacy GeoIP country database read through libgeoip
                       (default %1)

Options:
  --help               display this help and exit
  --version            output version information and exit

A FILE of &quot;-&quot; reads either CSV from standard input. The country sources name each
range after its country in Chinese (iso-codes) and give private, loopback and other
special-use blocks names of their own. OUTPUT is replaced whole, and only when all of
the input was read: after an error an existing OUTPUT stays as it was. The program looks
for the file in ~/.local/share/Tarnwick/wry.dll before the one the package installs.
The databases come compressed: unpack a .mmdb.gz file first (gunzip).

Examples:
  tarnwick-mklocation --mmdb dbip-country-lite-2027-01.mmdb ~/.local/share/Tarnwick/wry.dll

  zcat dbip-country-lite-2027-01.csv.gz | tarnwick-mklocation --country-csv - wry.dll

Exit status:
  0 when the file was written, 1 when it was not, 2 for a bad command line.
</source>
        <translation>塔恩维克的 IP 位置文件（wry.dll）生成程序：位置文件给出每个代理的 IPv4 地址所在的地方。

来源：
  RANGES.csv           每个范围一行“start,end,region,area”：UTF-8，点分 IPv4 地址，
                       包含结束地址；“#”开头的行是注释
  --country-csv FILE   “start,end,country”列表，国家为两个字母的代码，格式同 DB-IP
                       免费的 IP-to-Country Lite CSV；其中的 IPv6 行检查后跳过（位置
                       文件只包含 IPv4 范围）；各行必须按地址顺序排列；ZZ 表示未知地址
  --mmdb FILE          MaxMind DB 国家数据库，例如 DB-IP 的 IP-to-Country Lite 或
                       GeoLite2-Country，通过 libmaxminddb 读取：每个范围取其记录的国家，
                       没有时取注册国家
  --geoip [FILE]       通过 libgeoip 读取的旧版 GeoIP 国家数据库
                       （默认 %1）

选项：
  --help               显示这段说明并退出
  --version            显示版本并退出

FILE 为 - 时从标准输入读取 CSV。国家来源用国家的中文名称（iso-codes）命名每个范围，
私有、本机回环等特殊用途的地址块有各自的名称。OUTPUT 整个替换，并且只在读完全部输入后
才写入：出错时已有的 OUTPUT 保持不变。程序先找 ~/.local/share/Tarnwick/wry.dll，
再找软件包安装的文件。数据库是压缩的：.mmdb.gz 文件要先解压（gunzip）。

示例：
  tarnwick-mklocation --mmdb dbip-country-lite-2027-01.mmdb ~/.local/share/Tarnwick/wry.dll

  zcat dbip-country-lite-2027-01.csv.gz | tarnwick-mklocation --country-csv - wry.dll

退出码：0 已写入文件，1 未写入，2 用法错误。
</translation>
    </message>
    <message>
        <source>Try &apos;tarnwick-mklocation --help&apos; for more information.
</source>
        <translation>用 tarnwick-mklocation --help 查看详细说明。
</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>%1 ranges written to %2</source>
        <translation>已将 %1 个范围写入 %2</translation>
    </message>
</context>
<context>
    <name>tarnwick-sitecheck</name>
    <message>
        <source>usage: tarnwick-sitecheck [options]
Fetches the destination sites and the proxy list addresses directly, without a proxy.
  --no-defaults      only what is stored: no default site, no offered list address
  --sites-only       check no list address
  --lists-only       check no destination site
  --site URL VERIFY  also check this site with this verify string
  --list URL         also check this list address
  --only             check only the --site and --list addresses
  --timeout SECONDS  time limit of every request (sites: the probe&apos;s own limits by default,
                     lists: 60 s)
  --help             display this help and exit
  --version          output version information and exit
</source>
        <translation>用法：tarnwick-sitecheck [选项]
不经代理，直接访问目标网站和代理列表地址。
  --no-defaults      只检查保存的地址：不检查默认网站和提供的列表地址
  --sites-only       不检查列表地址
  --lists-only       不检查目标网站
  --site URL VERIFY  另外用验证字符串 VERIFY 检查网站 URL
  --list URL         另外检查列表地址 URL
  --only             只检查 --site 和 --list 给出的地址
  --timeout SECONDS  每个请求的时限（网站：默认用验证自己的时限，
                     列表：60 秒）
  --help             显示这段说明并退出
  --version          显示版本并退出
</translation>
    </message>
    <message>
        <source>Destination sites, fetched directly as a probe fetches them:</source>
        <translation>目标网站（不经代理，按验证的方式访问）：</translation>
    </message>
    <message>
        <source> (verify string &quot;%1&quot;)</source>
        <translation>（验证字符串“%1”）</translation>
    </message>
    <message>
        <source>Proxy list addresses, downloaded directly:</source>
        <translation>代理列表地址（不经代理下载）：</translation>
    </message>
    <message>
        <source>cannot read a copy of the settings store</source>
        <translation>无法读取设置的副本</translation>
    </message>
    <message>
        <source>Everything checked is good.</source>
        <translation>检查的地址全部正常。</translation>
    </message>
    <message>
        <source>%1 of the addresses checked are not good.</source>
        <translation>检查的地址中有 %1 个不正常。</translation>
    </message>
</context>
</TS>
