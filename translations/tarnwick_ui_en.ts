<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>    塔恩维克是一个免费的小工具，能让您快速、方便地切换代理服务器。它会自动从鹭川网站(%1)下载并更新您的代理列表；您也可以把网页上的代理直接拖到程序的窗口上，或者从文本文件导入。来源多了，随时都有快速的代理可用。</source>
        <translation>    Tarnwick is a free tool for switching proxies quickly. It updates your proxy list from the Luchuan site (%1); you can also drag proxies from a web page onto its window or import a text file, so a fast proxy is always at hand.</translation>
    </message>
    <message>
        <source>    本软件由塔恩维克的开发者编写。欢迎访问作者的网站，也欢迎来信交流(%1  %2)。</source>
        <translation>    Written by Tarnwick&apos;s developers. Visit their site or write to them (%1  %2).</translation>
    </message>
    <message>
        <source>关于“塔恩维克”</source>
        <translation>About Tarnwick</translation>
    </message>
    <message>
        <source>软件简介</source>
        <translation>Introduction</translation>
    </message>
    <message>
        <source>关闭窗口</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>鹭川网站</source>
        <translation>Luchuan site</translation>
    </message>
    <message>
        <source>作者网站</source>
        <translation>Author&apos;s site</translation>
    </message>
</context>
<context>
    <name>CDownloadProgressDlg</name>
    <message>
        <source>正在连接服务器...</source>
        <translation>Connecting to server...</translation>
    </message>
    <message>
        <source>正在从指定站点下载代理列表(请耐心等待)</source>
        <translation>Downloading the proxy list (please wait)</translation>
    </message>
</context>
<context>
    <name>CDownloadSettingsDlg</name>
    <message>
        <source>代理列表下载网址</source>
        <translation>Proxy list download URL</translation>
    </message>
    <message>
        <source>下载时间设置</source>
        <translation>When to download</translation>
    </message>
    <message>
        <source>每次启动时自动下载</source>
        <translation>Download at start</translation>
    </message>
    <message>
        <source>每隔</source>
        <translation>Each</translation>
    </message>
    <message>
        <source>小时自动下载</source>
        <translation>hours (auto)</translation>
    </message>
    <message>
        <source>处理下载的列表</source>
        <translation>Downloaded lists</translation>
    </message>
    <message>
        <source>将新下载的代理设定为常用代理</source>
        <translation>Make new proxies favourites</translation>
    </message>
    <message>
        <source>仍然保留以前的代理列表数据</source>
        <translation>Keep the previous list</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>下载代理列表设置</source>
        <translation>Download settings</translation>
    </message>
</context>
<context>
    <name>CFloatWnd</name>
    <message>
        <source>建立OleDropTarget失败</source>
        <translation>Could not accept drops on the window</translation>
    </message>
</context>
<context>
    <name>CProxyApp</name>
    <message>
        <source>无法确认塔恩维克是否已在运行：%1。

程序照常启动。如果已有一个塔恩维克在运行，请退出其中一个，以免两者的设置互相覆盖。</source>
        <translation>Cannot tell whether Tarnwick is already running: %1.

The program starts as usual. If another Tarnwick is running, quit one of them so that they do not overwrite each other&apos;s settings.</translation>
    </message>
    <message>
        <source>塔恩维克的命令行程序 tarnwick-cli 正在修改代理列表或设置%1。

请等这个命令结束后再启动塔恩维克。</source>
        <translation>Tarnwick&apos;s command-line program tarnwick-cli is changing the proxy list or the settings%1.

Start Tarnwick again once that command has ended.</translation>
    </message>
    <message>
        <source>无法保存设置到 %1：%2</source>
        <translation>Cannot save the settings to %1: %2</translation>
    </message>
</context>
<context>
    <name>CProxyManagerDlg</name>
    <message>
        <source>代理服务器列表</source>
        <translation>Proxy list</translation>
    </message>
    <message>
        <source>代理服务器：</source>
        <translation>Proxy:</translation>
    </message>
    <message>
        <source>添加到代理列表</source>
        <translation>Add to list</translation>
    </message>
    <message>
        <source>删除所选代理</source>
        <translation>Delete selected</translation>
    </message>
    <message>
        <source>导入列表文件</source>
        <translation>Import list</translation>
    </message>
    <message>
        <source>导出列表文件...</source>
        <translation>Export list...</translation>
    </message>
    <message>
        <source>从网上下载代理列表</source>
        <translation>Download from the web</translation>
    </message>
    <message>
        <source>&lt;&lt; 下载代理数据列表</source>
        <translation>&lt;&lt; Download proxy list</translation>
    </message>
    <message>
        <source>下载参数设置...</source>
        <translation>Download settings...</translation>
    </message>
    <message>
        <source>验证代理列表</source>
        <translation>Verify proxy list</translation>
    </message>
    <message>
        <source>&lt;&lt; 验证全部代理数据</source>
        <translation>&lt;&lt; Verify all proxies</translation>
    </message>
    <message>
        <source>&lt;&lt; 验证选中代理数据</source>
        <translation>&lt;&lt; Verify selected</translation>
    </message>
    <message>
        <source>停止验证</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>验证参数...</source>
        <translation>Settings...</translation>
    </message>
    <message>
        <source>运行参数设置...</source>
        <translation>Program settings...</translation>
    </message>
    <message>
        <source>关于“塔恩维克”</source>
        <translation>About Tarnwick</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>塔恩维克～(参数设置)</source>
        <translation>Tarnwick - Settings</translation>
    </message>
</context>
<context>
    <name>CRunSettingsDlg</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>只有在用户使用浏览器的时候,塔恩维克窗口才可见</source>
        <translation>Show Tarnwick only while a browser is in use</translation>
    </message>
    <message>
        <source>在系统任务栏放置快捷图标</source>
        <translation>Add a tray icon</translation>
    </message>
    <message>
        <source>在桌面放置塔恩维克的图标</source>
        <translation>Add a desktop icon</translation>
    </message>
    <message>
        <source>每次启动计算机的时候自动运行</source>
        <translation>Start with the computer</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>运行参数设置</source>
        <translation>Program settings</translation>
    </message>
</context>
<context>
    <name>CVerifySettingsDlg</name>
    <message>
        <source>新增代理验证测试站点</source>
        <translation>Add a test site</translation>
    </message>
    <message>
        <source>编辑所选测试站点站点</source>
        <translation>Edit selected site</translation>
    </message>
    <message>
        <source>用于代理验证的测试站点列表</source>
        <translation>Test sites for verifying proxies</translation>
    </message>
    <message>
        <source>验证方式</source>
        <translation>How to verify</translation>
    </message>
    <message>
        <source>同时使用</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>个连接进行验证</source>
        <translation>connections</translation>
    </message>
    <message>
        <source>自动验证新加入和下载的代理服务器</source>
        <translation>Verify added/downloaded proxies</translation>
    </message>
    <message>
        <source>每隔</source>
        <translation>Each</translation>
    </message>
    <message>
        <source>分钟自动验证</source>
        <translation>min, verify</translation>
    </message>
    <message>
        <source>验证结果处理</source>
        <translation>After verifying</translation>
    </message>
    <message>
        <source>自动启用验证速度最快的可用代理</source>
        <translation>Use the fastest working proxy</translation>
    </message>
    <message>
        <source>自动删除代理列表中不可用的代理</source>
        <translation>Delete the failed proxies</translation>
    </message>
    <message>
        <source>重新设定同时满足以下条件的代理为常用代理</source>
        <translation>Reset favourites to proxies meeting all:</translation>
    </message>
    <message>
        <source>连接速度最快的</source>
        <translation>The fastest</translation>
    </message>
    <message>
        <source>个可用代理</source>
        <translation>available</translation>
    </message>
    <message>
        <source>连接每个测试站点的时间都少于</source>
        <translation>Every site answers within</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>只设定属于以下类型的服务器为常用代理</source>
        <translation>Only servers of these types:</translation>
    </message>
    <message>
        <source>HTTP代理</source>
        <translation>HTTP</translation>
    </message>
    <message>
        <source>SOCKS代理</source>
        <translation>SOCKS</translation>
    </message>
    <message>
        <source>FTP代理</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>验证参数设置</source>
        <translation>Verification settings</translation>
    </message>
    <message>
        <source>全部代理</source>
        <translation>All</translation>
    </message>
    <message>
        <source>常用代理</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>启用</source>
        <translation>On</translation>
    </message>
    <message>
        <source>验证服务器URL</source>
        <translation>Test site URL</translation>
    </message>
    <message>
        <source>验证字符串</source>
        <translation>Match text</translation>
    </message>
    <message>
        <source>请先选择一个要编辑的验证站点</source>
        <translation>Select the test site to edit first.</translation>
    </message>
    <message>
        <source>无法完成操作</source>
        <translation>Cannot do that</translation>
    </message>
    <message>
        <source>您确定要删除这个验证站点？</source>
        <translation>Delete this test site?</translation>
    </message>
    <message>
        <source>请确认</source>
        <translation>Please confirm</translation>
    </message>
</context>
<context>
    <name>CVerifySiteDlg</name>
    <message>
        <source>验证站点的URL(例如:http://www.baidu.com/)</source>
        <translation>Test site URL (e.g. http://www.example.com/)</translation>
    </message>
    <message>
        <source>验证站点的用户信息(如果是匿名访问则不需要填写)</source>
        <translation>Login for the test site (leave empty if none)</translation>
    </message>
    <message>
        <source>用户名称:</source>
        <translation>User:</translation>
    </message>
    <message>
        <source>用户密码:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>验证字符串(返回结果中包含此字符串则证明验证成功)</source>
        <translation>Match text (the proxy passes if the page has it)</translation>
    </message>
    <message>
        <source>添加到验证服务器列表</source>
        <translation>Add to the site list</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>验证站点信息</source>
        <translation>Test site</translation>
    </message>
    <message>
        <source>协议未知，请确定URL是以“http://”、“https://”或者“ftp://”起始的</source>
        <translation>Unknown protocol: the URL must start with “http://”, “https://” or “ftp://”.</translation>
    </message>
    <message>
        <source>未知的协议头</source>
        <translation>Unknown protocol</translation>
    </message>
    <message>
        <source>验证字符串中不能使用URL中出现的内容，否则验证将不可靠</source>
        <translation>The match text must not appear in the URL, or the check cannot be trusted.</translation>
    </message>
    <message>
        <source>请重新修改验证字符串</source>
        <translation>Please change the match text</translation>
    </message>
</context>
<context>
    <name>QtMessageBoxHandler</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>不使用代理</source>
        <translation>No proxy in use</translation>
    </message>
    <message>
        <source>正在使用代理：%1</source>
        <translation>Using the proxy %1</translation>
    </message>
</context>
</TS>
